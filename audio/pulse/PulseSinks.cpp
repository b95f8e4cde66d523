// Reads the server's default output and its sinks over a short-lived connection.
#include "PulseSinks.h"

#include "PulseConnection.h"
#include "PulseFormat.h"

namespace {

// Runs on the loop thread while ReadOutputs sleeps in a wait; a null field leaves its string
// empty.
void TakeServerInfo(pa_context*, const pa_server_info* Info, void* Outputs)
{
    if (Info && Info->server_name)
        static_cast<TPulseOutputs*>(Outputs)->ServerName = Info->server_name;
    if (Info && Info->default_sink_name)
        static_cast<TPulseOutputs*>(Outputs)->DefaultSink = Info->default_sink_name;
}

// libpulse calls this once for each sink with Last at zero, then once more to end the list; only
// real entries are kept, and a sink without a description shows its name.
void TakeSink(pa_context*, const pa_sink_info* Info, int Last, void* Outputs)
{
    if (Last == 0 && Info)
        static_cast<TPulseOutputs*>(Outputs)->Sinks.push_back({Info->name,
                                                               Info->description ? Info->description : Info->name,
                                                               PulseSpecText(Info->sample_spec), Info->sample_spec});
}

}  // namespace

std::optional<TPulseOutputs> ReadOutputs(const std::string& Server)
{
    // The connection lives only for this call; its destructor disconnects on return.
    TPulseConnection Connection(Server);
    if (!Connection.Ready())
        return std::nullopt;
    TPulseOutputs Outputs;
    // Declared after Connection, so it unlocks before the connection's destructor takes the lock
    // itself.
    TPulseConnection::TLock Held(Connection);
    // If either request fails or times out, nothing is returned, not even what was already read.
    if (!Connection.Complete(pa_context_get_server_info(Connection.Context(), &TakeServerInfo, &Outputs))
        || !Connection.Complete(pa_context_get_sink_info_list(Connection.Context(), &TakeSink, &Outputs)))
        return std::nullopt;
    return Outputs;
}
