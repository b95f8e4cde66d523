// The audio module (varnel-audio.so): every back end behind one C entry point.
#include "AudioModule.h"

#include <cstdio>
#include <exception>

extern "C" TBackendSet* VarnelMakeBackends(const char* Setting, char* Problem, std::size_t ProblemSize)
{
    try {
        return new TBackendSet(MakeBackends(Setting));
    } catch (const std::exception& Error) {
        // Nothing may unwind through a C entry point: the program says why instead, and under which setting.
        std::snprintf(Problem, ProblemSize, "%s (%s=%s)", Error.what(), BackendsVariable, Setting ? Setting : "");
        return nullptr;
    }
}
