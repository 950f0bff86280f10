// The binder tables of every answer the program understands, one per request type: the XML schemas of the
// map service's answers.
#pragma once

#include <cstdint>

class XmlBinder;

// Registers the table of a request type; types 1 and 6 share a table, as do 2 and 7. Any other type
// registers nothing.
void registerSchema(XmlBinder* binder, int32_t type);
