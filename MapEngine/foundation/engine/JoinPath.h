#pragma once

class BasicString;

// Autoreleased: the directory (empty when null), a '\' when a file is given and the directory is not
// empty and does not end in '/' or '\', then the file name. Mixed separators are left as they are.
BasicString* joinPath(BasicString* directory, BasicString* file);
BasicString* joinPath(BasicString* directory, const wchar_t* file);
