// Drives a reader's content and error handler events from libxml2's SAX2 parser.
#pragma once

#include <string>

#include "platform/types.h"

class UpdateInfoReader;

// Parses a UTF-8 document; S_OK when it is well formed, E_FAIL otherwise. Documents that declare a
// document type are refused: the description needs none, and entity declarations could make it expand
// without bound. Nothing outside the text is ever loaded.
HRESULT parseWithSax(UpdateInfoReader& reader, const std::string& utf8);
