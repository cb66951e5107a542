#pragma once
// Path and text routines on byte strings. "/" is the one delimiter; nothing is converted between character
// sets.

#include <string>
#include <string_view>

namespace carrytune {

// True when the file system holds something of that name that is not a directory, symbolic links followed.
// A dangling link, an empty path or a path that can't be looked up answers false.
bool fileExists(const std::string& path);

// True when the path names a directory, symbolic links followed.
bool directoryExists(const std::string& path);

// The extension: from the last "." on, with the dot, when that dot comes after the last "/"; else empty.
// "a/b.c.PLS" -> ".PLS"; "a.d/b" -> ""; "b." -> ".".
std::string_view extractFileExt(std::string_view path);

// The file-name part: what follows the last "/", or the whole path when it has none. "a/b/c.mp3" -> "c.mp3";
// "a/" -> "".
std::string_view extractFileName(std::string_view path);

// The folder that holds the path's last part: "a/b/c" -> "a/b"; "/c" -> "/"; "c" -> ".".
std::string extractFileDir(std::string_view path);

// The text with the ASCII capitals A to Z turned into small letters; every other byte stays as it is.
std::string lowerCase(std::string_view text);

// path as it is when it is absolute or empty, else taken from the working directory: "a/b" -> "/home/x/a/b".
// A working directory that can't be told leaves path as it is.
std::string absolutePath(std::string_view path);

} // namespace carrytune
