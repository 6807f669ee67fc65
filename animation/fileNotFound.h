// fileNotFound: the exception of the object model's loaders, thrown by value when a data file cannot
// be opened (after the loader has printed the line naming it). fileMalformed, derived from it, is
// thrown when a file opens but cannot be used (after the line naming the file and the fault), so a
// caller that catches fileNotFound catches both.
#pragma once

class fileNotFound {};

class fileMalformed : public fileNotFound {};
