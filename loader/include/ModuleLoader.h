// Loads one of the program's modules when it is first needed and finds its one C entry point.
#pragma once

#include <string>

// The entry point EntryName of the module FileName, or null with Problem saying why in one line. The module is
// looked for in the program's private library folder as installed (lib/varnel beside bin), then beside the
// executable (the build tree). Once loaded it stays loaded: its threads and objects may outlive any caller.
void* LoadModuleEntry(const std::string& FileName, const char* EntryName, std::string& Problem);

template <typename TEntry>
TEntry* LoadModuleEntryOf(const std::string& FileName, const char* EntryName, std::string& Problem)
{
    return reinterpret_cast<TEntry*>(LoadModuleEntry(FileName, EntryName, Problem));
}
