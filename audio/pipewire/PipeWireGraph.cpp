// Reads the graph's audio sinks, its default output and its clock over a short-lived connection: the registry's
// globals, each sink's first offered format, and the "default" and "settings" metadata.
#include "PipeWireGraph.h"

#include <pipewire/extensions/metadata.h>
#include <spa/param/audio/format.h>
#include <spa/pod/iter.h>
#include <spa/utils/json.h>

#include <cstring>
#include <list>
#include <memory>
#include <type_traits>

#include "PipeWireConnection.h"

namespace {

// The default output's name out of the metadata's JSON ({"name":"alsa_output.pci-0000_00_1f.3.analog-stereo"}).
std::string NameInJson(const char* Json)
{
    spa_json Outer, Object;
    spa_json_init(&Outer, Json, std::strlen(Json));
    // A text that does not open with an object yields an empty name, which the graph keeps as
    // having no default output.
    if (spa_json_enter_object(&Outer, &Object) <= 0)
        return "";
    char Key[64];
    // Keys and values alternate inside the object, so each pass reads a key and then either
    // returns the value or skips it.
    while (spa_json_get_string(&Object, Key, sizeof Key) > 0) {
        char Value[1024];
        if (std::strcmp(Key, "name") == 0 && spa_json_get_string(&Object, Value, sizeof Value) > 0)
            return Value;
        // The value of any other key is stepped over here. Without this, the next
        // spa_json_get_string would take that value for a key.
        const char* Skipped;
        if (spa_json_next(&Object, &Skipped) <= 0)
            break;
    }
    // No "name" key, or a malformed object, leaves the default sink empty.
    return "";
}

// "[ 44100 48000 ]"
std::vector<uint32_t> RatesInJson(const char* Json)
{
    std::vector<uint32_t> Rates;
    spa_json Outer, Array;
    spa_json_init(&Outer, Json, std::strlen(Json));
    // Anything but an array gives an empty list, and GraphRateFor then allows only the clock's own
    // rate.
    if (spa_json_enter_array(&Outer, &Array) <= 0)
        return Rates;
    // Reading stops at the first element that is not an integer; zero and negative entries are
    // dropped. "[ 44100 48000 ]" gives {44100, 48000}.
    for (int Rate; spa_json_get_int(&Array, &Rate) > 0;)
        if (Rate > 0)
            Rates.push_back(static_cast<uint32_t>(Rate));
    return Rates;
}

// Text that is not a number parses as 0, which ReadGraph treats as no rate set.
uint32_t RateOf(const char* Text) { return static_cast<uint32_t>(std::strtoul(Text, nullptr, 10)); }

// A property's value, or the preferred one of a choice; Fixed tells whether it was offered alone.
template <typename T>
std::optional<T> PreferredOf(const spa_pod* Param, uint32_t Key, bool* Fixed = nullptr)
{
    const spa_pod_prop* Prop = spa_pod_find_prop(Param, nullptr, Key);
    if (!Prop)
        return std::nullopt;
    uint32_t Count, Choice;
    // For a choice, the first value returned is the one the node prefers; Choice tells whether
    // there was a choice at all.
    const spa_pod* Value = spa_pod_get_values(&Prop->value, &Count, &Choice);
    if (Fixed)
        *Fixed = Choice == SPA_CHOICE_None;
    // Sample formats come as SPA ids, while rates and channel counts come as ints, of which only
    // positive ones are taken.
    if constexpr (std::is_same_v<T, uint32_t>) {
        uint32_t Id;
        return spa_pod_get_id(Value, &Id) == 0 ? std::optional<T>(Id) : std::nullopt;
    } else {
        int32_t Number;
        return spa_pod_get_int(Value, &Number) == 0 && Number > 0 ? std::optional<T>(Number) : std::nullopt;
    }
}

// A sink's first offered format; a rate offered alone is the only one the sink takes.
TSinkFormat SinkFormatOf(const spa_pod* Param)
{
    // Properties the sink leaves out keep TSinkFormat's defaults: 32-bit float planar, no rate of
    // its own, stereo.
    TSinkFormat Format;
    if (const auto Sample = PreferredOf<uint32_t>(Param, SPA_FORMAT_AUDIO_format))
        Format.Sample = static_cast<spa_audio_format>(*Sample);
    if (const auto Rate = PreferredOf<int32_t>(Param, SPA_FORMAT_AUDIO_rate, &Format.FixedRate))
        Format.Rate = static_cast<uint32_t>(*Rate);
    else
        Format.FixedRate = false;
    if (const auto Channels = PreferredOf<int32_t>(Param, SPA_FORMAT_AUDIO_channels))
        Format.Channels = static_cast<uint32_t>(*Channels);
    return Format;
}

// One bound object of the registry and its listener, kept until the reading ends.
struct TBound {
    pw_proxy* Proxy = nullptr;
    spa_hook Listener{};
    size_t Sink = 0;  // the sink it reads, for a node
    struct TReader* Reader = nullptr;

    ~TBound()
    {
        // The listener goes before the proxy, so no event reaches a TBound that is being
        // destroyed.
        spa_hook_remove(&Listener);
        pw_proxy_destroy(Proxy);
    }
};

struct TReader {
    TGraph Graph;
    uint32_t ConfiguredRate = 0;  // clock.rate
    uint32_t ForcedRate = 0;      // clock.force-rate, which rules over it when set
    pw_registry* Registry = nullptr;
    std::list<TBound> Bound;
    // Indexed like Graph.Sinks; it marks sinks whose first EnumFormat has already arrived, so any
    // later ones are ignored.
    std::vector<bool> FormatRead;

    void Bind(uint32_t Id, const char* Type, uint32_t Version, const void* Events, size_t Sink = 0)
    {
        auto* Proxy = static_cast<pw_proxy*>(pw_registry_bind(Registry, Id, Type, Version, 0));
        if (!Proxy)
            return;
        TBound& Object = Bound.emplace_back();
        Object.Proxy = Proxy;
        Object.Sink = Sink;
        Object.Reader = this;
        // The listener's data is the TBound itself, so each event knows its reader and, for a
        // node, its sink's index.
        pw_proxy_add_object_listener(Proxy, &Object.Listener, Events, &Object);
    }
};

void NodeParam(void* Data, int, uint32_t Id, uint32_t, uint32_t, const spa_pod* Param)
{
    auto& Object = *static_cast<TBound*>(Data);
    TReader& Reader = *Object.Reader;
    if (Id != SPA_PARAM_EnumFormat || Reader.FormatRead[Object.Sink])
        return;
    Reader.FormatRead[Object.Sink] = true;
    Reader.Graph.Sinks[Object.Sink].Format = SinkFormatOf(Param);
}

int DefaultProperty(void* Data, uint32_t Subject, const char* Key, const char*, const char* Value)
{
    auto& Reader = *static_cast<TBound*>(Data)->Reader;
    // Only properties of the graph as a whole (subject PW_ID_CORE) count. The value is JSON, not a
    // bare name.
    if (Subject == PW_ID_CORE && Key && Value && std::strcmp(Key, "default.audio.sink") == 0)
        Reader.Graph.DefaultSink = NameInJson(Value);
    return 0;
}

int SettingsProperty(void* Data, uint32_t Subject, const char* Key, const char*, const char* Value)
{
    auto& Reader = *static_cast<TBound*>(Data)->Reader;
    if (Subject != PW_ID_CORE || !Key || !Value)
        return 0;
    if (std::strcmp(Key, "clock.rate") == 0)
        Reader.ConfiguredRate = RateOf(Value);
    else if (std::strcmp(Key, "clock.force-rate") == 0)
        Reader.ForcedRate = RateOf(Value);
    else if (std::strcmp(Key, "clock.allowed-rates") == 0)
        Reader.Graph.Clock.AllowedRates = RatesInJson(Value);
    return 0;
}

const pw_node_events NodeEvents = [] {
    pw_node_events Events{};
    Events.version = PW_VERSION_NODE_EVENTS;
    Events.param = &NodeParam;
    return Events;
}();

pw_metadata_events MetadataEvents(int (*Property)(void*, uint32_t, const char*, const char*, const char*))
{
    pw_metadata_events Events{};
    Events.version = PW_VERSION_METADATA_EVENTS;
    Events.property = Property;
    return Events;
}

const pw_metadata_events DefaultEvents = MetadataEvents(&DefaultProperty);
const pw_metadata_events SettingsEvents = MetadataEvents(&SettingsProperty);

std::string DescriptionOf(const spa_dict* Properties, const char* Name)
{
    // The description is preferred, then the nick, whichever is first non-empty; the node name
    // stands in when neither is.
    for (const char* Key : {PW_KEY_NODE_DESCRIPTION, PW_KEY_NODE_NICK})
        if (const char* Text = spa_dict_lookup(Properties, Key); Text && *Text)
            return Text;
    return Name;
}

void Global(void* Data, uint32_t Id, uint32_t, const char* Type, uint32_t, const spa_dict* Properties)
{
    auto& Reader = *static_cast<TReader*>(Data);
    // Globals announced without properties cannot be recognised as sinks or named metadata.
    if (!Properties)
        return;
    if (std::strcmp(Type, PW_TYPE_INTERFACE_Node) == 0) {
        const char* Class = spa_dict_lookup(Properties, PW_KEY_MEDIA_CLASS);
        const char* Name = spa_dict_lookup(Properties, PW_KEY_NODE_NAME);
        // Only nodes of class Audio/Sink that carry a node name are listed.
        if (!Class || !Name || std::strcmp(Class, "Audio/Sink") != 0)
            return;
        // The index is taken before the push, so it matches the FormatRead entry pushed next.
        const size_t Sink = Reader.Graph.Sinks.size();
        Reader.Graph.Sinks.push_back({Name, DescriptionOf(Properties, Name), {}});
        Reader.FormatRead.push_back(false);
        Reader.Bind(Id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &NodeEvents, Sink);
        // Asks for one EnumFormat param starting at index 0, the format the node offers first; its
        // answer comes within the second round trip.
        pw_node_enum_params(reinterpret_cast<pw_node*>(Reader.Bound.back().Proxy), 0, SPA_PARAM_EnumFormat, 0, 1,
                            nullptr);
    } else if (std::strcmp(Type, PW_TYPE_INTERFACE_Metadata) == 0) {
        const char* Name = spa_dict_lookup(Properties, PW_KEY_METADATA_NAME);
        if (Name && std::strcmp(Name, "default") == 0)
            Reader.Bind(Id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, &DefaultEvents);
        else if (Name && std::strcmp(Name, "settings") == 0)
            Reader.Bind(Id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, &SettingsEvents);
    }
}

const pw_registry_events RegistryEvents = [] {
    pw_registry_events Events{};
    Events.version = PW_VERSION_REGISTRY_EVENTS;
    Events.global = &Global;
    return Events;
}();

}  // namespace

// Two round trips: the first brings every global (and binds sinks and metadata as they come), the second what the
// bound objects tell: formats and metadata properties.
std::optional<TGraph> ReadGraph(const std::string& Remote)
{
    // The connection lives only for this call. Reader is declared after the lock, so it is
    // destroyed while the loop is still held.
    TPipeWireConnection Connection(Remote);
    if (!Connection.Ready())
        return std::nullopt;
    // With the lock held, events run only while RoundTrip waits, so Reader is written only inside
    // those waits.
    TPipeWireConnection::TLock Held(Connection);
    TReader Reader;
    Reader.Registry = pw_core_get_registry(Connection.Core(), PW_VERSION_REGISTRY, 0);
    if (!Reader.Registry)
        return std::nullopt;
    spa_hook RegistryListener{};
    pw_registry_add_listener(Reader.Registry, &RegistryListener, &RegistryEvents, &Reader);
    // If the first round trip fails, the second is not tried.
    const bool Answered = Connection.RoundTrip() && Connection.RoundTrip();
    // The listener and every bound object are removed before the registry proxy goes, and before
    // Reader goes out of scope, so no later event reaches it.
    spa_hook_remove(&RegistryListener);
    Reader.Bound.clear();
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(Reader.Registry));
    if (!Answered)
        return std::nullopt;
    // A forced rate rules: force-rate 44100 with rate 48000 gives 44100. If neither was read, the
    // default of 48000 stays.
    if (const uint32_t Rate = Reader.ForcedRate ? Reader.ForcedRate : Reader.ConfiguredRate)
        Reader.Graph.Clock.Rate = Rate;
    return Reader.Graph;
}
