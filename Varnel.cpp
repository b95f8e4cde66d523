// Program start: the command line when an argument asks for it, else the window, loaded as a module only then so
// that the command line starts without Qt; arguments neither takes are refused before either starts.
#include <cstdio>
#include <string>

#include "AudioBackends.h"
#include "Commands.h"
#include "ModuleLoader.h"
#include "StartChoice.h"
#include "WindowModule.h"

int main(int argc, char* argv[])
{
    const TStartChoice Start = ChooseStart({argv + 1, argv + argc}, ProcessDisplayEnvironment());
    if (Start.Kind == TStartKind::CommandLine)
        return RunCommandLine(argc, argv, LoadedBackendSet);  // before any QApplication: it needs no display
    if (Start.Kind == TStartKind::Refused) {
        std::fprintf(stderr, "varnel: %s\n", Start.Message.c_str());  // before the toolkit could abort on it
        return Start.Status;
    }
    std::string Problem;
    TWindowEntry* const RunWindow = LoadModuleEntryOf<TWindowEntry>(WindowModuleFile, WindowEntryName, Problem);
    if (!RunWindow) {
        std::fprintf(stderr, "varnel: the window cannot start: %s\n", Problem.c_str());
        return 1;
    }
    return RunWindow(argc, argv);
}
