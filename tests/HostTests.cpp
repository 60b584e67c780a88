// Loads the built VST3 bundle as a DAW would and checks what a host sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>

#include <dlfcn.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Path of the plug-in bundle, taken from the command line in main before any test runs;
// SetUpTestSuite scans it once for the whole suite.
juce::String bundlePath;

// What a host should report for one parameter: its name, its unit label, its default as a 0 to 1
// value, and the step count getNumSteps returns.
struct ExpectedParameter
{
    const char* name;
    const char* label;
    float normalisedDefault;
    int numSteps;
};

// Step count expected from a parameter with no discrete steps: the largest 32-bit signed int, as
// opposed to the two steps of the on/off switches.
constexpr auto continuous = 0x7fffffff;

// Names, units and normalised defaults as the parameter table gives them; the wrapper's bypass comes last.
const ExpectedParameter expectedParameters[] {
    { "Drive", "dB", 8.0f / 36.0f, continuous },
    { "Saturation", "%", 0.65f, continuous },
    { "Bass", "dB", 16.0f / 24.0f, continuous },
    { "Mid", "dB", 13.5f / 24.0f, continuous },
    { "Treble", "dB", 8.0f / 24.0f, continuous },
    { "Output", "dB", 24.0f / 36.0f, continuous },
    { "High Input Gain", "", 0.0f, 2 },
    { "Crush", "%", 0.0f, continuous },
    { "Noise", "%", 0.0f, continuous },
    { "Wobble", "%", 0.0f, continuous },
    { "Dry/Wet", "%", 1.0f, continuous },
    { "Bypass", "", 0.0f, 2 },
};

// Scans the bundle once per suite and keeps the description; each test then builds its own fresh
// instances from it, so no state carries over between tests.
class HostedPlugin : public testing::Test
{
protected:
    // The bundle must yield exactly one plug-in type; its description is copied out because the
    // scanned array is freed when this function returns.
    static void SetUpTestSuite()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        // The format object is kept for the suite, since createInstance needs it again for every
        // instance.
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (found, bundlePath);
        ASSERT_EQ (found.size(), 1) << bundlePath;
        description = std::make_unique<juce::PluginDescription> (*found[0]);
    }

    // Both objects are freed inside RUN_ALL_TESTS, while the framework initialiser in main is
    // still alive.
    static void TearDownTestSuite()
    {
        description.reset();
        format.reset();
    }

    // Uses EXPECT rather than ASSERT because a fatal gtest assertion can only return from a void
    // function; callers check the result for null themselves.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 44100.0, int blockSize = 512) const
    {
        juce::String error;
        // The framework reports why creation failed through error, which the expectation prints.
        auto instance = format->createInstanceFromDescription (*description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static inline std::unique_ptr<juce::VST3PluginFormat> format;
    static inline std::unique_ptr<juce::PluginDescription> description;
};

// One input bus and one output bus with the given channel sets, as checkBusesLayoutSupported and
// setBusesLayout expect them.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// The plug-in's own audio component, behind the framework's host.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    // getExtensions calls visitVST3Client only for a VST3 instance, so for any other format the
    // pointer stays null. No reference is taken, so the pointer is usable only while the instance
    // lives, and callers must not release it.
    struct ComponentFinder final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
        }

        Steinberg::Vst::IComponent* component = nullptr;
    } finder;

    instance.getExtensions (finder);
    return finder.component;
}

// Returns the preset bytes the framework's VST3 host builds for the instance, or an empty block
// when the visitor is never called; tests compare two of these to see whether the stored state
// changed.
juce::MemoryBlock presetOf (juce::AudioPluginInstance& instance)
{
    struct PresetReader final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }

        juce::MemoryBlock preset;
    } reader;

    instance.getExtensions (reader);
    return reader.preset;
}

// The SDK's interfaces have no virtual destructors; these objects are never deleted through them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

// One point per parameter, as a host's automation hands them to process.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    // Each call adds its own queue, so two calls with one id hand the plug-in two queues. Add
    // every change before process runs: growing the vector moves the queues and invalidates
    // pointers already handed out.
    void add (Steinberg::Vst::ParamID id, double value) { queues.emplace_back (id, value); }

    // One queue per added parameter, in the order they were added.
    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }

    // Indices outside 0 to count - 1 give null instead of reading past the vector.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }

    // The plug-in cannot add its own changes through this object; null tells it there is nowhere
    // to write them.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

    // Lives on the test's stack: no counting, no other interfaces.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    // A fixed reference count: nothing is deleted through release, because the object's lifetime
    // is its scope in the test.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    // A queue with exactly one point at sample offset 0, so the new value applies from the first
    // sample of the block.
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Queue (Steinberg::Vst::ParamID idToUse, double valueToUse) : id (idToUse), value (valueToUse) {}

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }

        // Only index 0 exists; any other index is refused without touching the output arguments.
        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;

            sampleOffset = 0;
            pointValue = value;
            return Steinberg::kResultTrue;
        }

        // Points can only be read; adding one always fails.
        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        Steinberg::Vst::ParamID id;
        double value;
    };

    // Held by value so the changes object owns its queues outright; their addresses are what
    // getParameterData returns.
    std::vector<Queue> queues;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// Drives the plug-in's audio processor straight through its interface, as a DAW's engine does.
class DirectProcessing
{
public:
    // When the instance is not VST3, component is null and the constructor returns early, leaving
    // processor null so isValid reports false. Callers must check isValid before activate or
    // process.
    explicit DirectProcessing (juce::AudioPluginInstance& instance) : component (componentOf (instance))
    {
        if (component == nullptr)
            return;

        // The framework's host leaves the buses off until it prepares; a DAW switches them on itself.
        for (const auto direction : { Steinberg::Vst::kInput, Steinberg::Vst::kOutput })
            component->activateBus (Steinberg::Vst::kAudio, direction, 0, true);

        // On success this hands over a counted reference that the destructor releases; on failure
        // processor stays null.
        component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
    }

    // Deactivates before dropping the processor reference, so the plug-in is never left active
    // without a holder. The component pointer is not released here because this class never took a
    // reference on it.
    ~DirectProcessing()
    {
        if (active)
            component->setActive (false);

        if (processor != nullptr)
            processor->release();
    }

    // True only when the component exists and also offers the audio processor interface.
    bool isValid() const { return processor != nullptr; }

    // A DAW's order: set the rate and block size up, then activate.
    bool activate (double sampleRate)
    {
        // Real-time mode, 32-bit samples, at most blockSize samples per block; every block passed
        // to process must therefore be at most 256 samples long, which noiseBlock meets exactly.
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, blockSize, sampleRate };
        // If setupProcessing fails, setActive is never called, so active stays false and the
        // destructor does not try to deactivate.
        active = processor->setupProcessing (setup) == Steinberg::kResultTrue
                 && component->setActive (true) == Steinberg::kResultOk;
        return active;
    }

    // Processes one stereo block out of place and returns the output.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input,
                                      Steinberg::Vst::IParameterChanges* changes = nullptr)
    {
        // The plug-in gets writable pointers to its input; working on a copy keeps the caller's
        // buffer as it was, so tests can still compare the output with it.
        auto in = input;
        // Cleared so that any output sample the plug-in leaves unwritten reads as silence rather
        // than as leftover memory. Both buffers assume two channels, so the input must have at
        // least two.
        juce::AudioBuffer<float> out (2, input.getNumSamples());
        out.clear();

        float* inputChannels[] { in.getWritePointer (0), in.getWritePointer (1) };
        float* outputChannels[] { out.getWritePointer (0), out.getWritePointer (1) };

        Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputChannels;
        outputBus.channelBuffers32 = outputChannels;

        // Only the fields below are filled in; no output parameter changes and no events are
        // handed over.
        Steinberg::Vst::ProcessData data;
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = input.getNumSamples();
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        // May be null, in which case the block carries no automation.
        data.inputParameterChanges = changes;

        // EXPECT rather than ASSERT, since this function returns a value; a failed call still
        // yields the cleared or partly written output.
        EXPECT_EQ (processor->process (data), Steinberg::kResultTrue);
        return out;
    }

    // Shared by the setup's maximum block size and by noiseBlock, so the two cannot disagree.
    static constexpr int blockSize = 256;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    bool active = false;
};

// Two channels of uniform noise in [-0.8, 0.8): nextFloat gives [0, 1), so for example 0.5 maps to
// 0.0 and 0.25 maps to -0.4. With the same seed, the same blocks follow.
juce::AudioBuffer<float> noiseBlock (juce::Random& random)
{
    juce::AudioBuffer<float> block (2, DirectProcessing::blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);

    return block;
}

// Compares raw bits rather than values: 0.0 and -0.0 count as different, and a NaN matches itself.
// Only the first two channels are compared, over a's length, so b must be at least as long.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// The id under which the host addresses a parameter in its automation.
Steinberg::Vst::ParamID vstParamIdOf (juce::AudioProcessorParameter& parameter)
{
    // The framework's hosted parameter reports its id as a string; parsing it as a number gives
    // the VST3 parameter id. A parameter of any other kind yields 0.
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
    return hosted != nullptr ? (Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue() : 0;
}

// Sets parameters as a host's automation does: as changes handed to one processed block.
void automate (juce::AudioPluginInstance& instance, std::initializer_list<std::pair<int, double>> values)
{
    // All changes are collected first, then handed to one 256-sample noise block at 48 kHz. The
    // processor is deactivated when plugin goes out of scope, but the values the block applied
    // stay in the instance.
    ParameterChanges changes;

    for (const auto& [index, value] : values)
        changes.add (vstParamIdOf (*instance.getParameters()[index]), value);

    DirectProcessing plugin (instance);
    ASSERT_TRUE (plugin.isValid() && plugin.activate (48000.0));
    // A fixed seed, so the block the automation rides on is the same on every run.
    juce::Random random (5);
    plugin.process (noiseBlock (random), &changes);
}

// Parameter positions in the host's list.
constexpr int driveIndex = 0, midIndex = 3, outputIndex = 5, highGainIndex = 6, wobbleIndex = 9, mixIndex = 10,
              bypassIndex = 11;

// The component's state as a host stores it in a project.
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& instance)
{
    // Precondition: the instance is VST3, since the component pointer is not checked here. The
    // stream grows to hold whatever getState writes, and its bytes are then copied out.
    Steinberg::MemoryStream stream;
    EXPECT_EQ (componentOf (instance)->getState (&stream), Steinberg::kResultOk);
    return { stream.getData(), (size_t) stream.getSize() };
}

void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    // Exactly the state's bytes on the heap, so that the sanitizers see any read beyond them.
    juce::MemoryBlock bytes (state);
    // This stream reads the given memory without owning it, so bytes must outlive it, which holds
    // within this function. setState's result is ignored: the tests judge a restore by what the
    // next save contains.
    Steinberg::MemoryStream stream (bytes.getData(), (Steinberg::TSize) bytes.getSize());
    componentOf (instance)->setState (&stream);
}

// Bytes as a string, so that a failed comparison prints them readably.
std::string bytesOf (const juce::MemoryBlock& block)
{
    // Built from pointer and size, so zero bytes inside the block are kept rather than ending the
    // string.
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// The wrapper's marker at the very end of a state; its 15 characters match identifierBytes, and no
// terminating zero is counted.
constexpr auto privateDataIdentifier = "JUCEPrivateData";
// The private tree's length is an unsigned 64-bit field, stored little-endian.
constexpr size_t identifierBytes = 15, lengthBytes = 8;

// A state as the wrapper writes it: the plug-in's own blob, 8 zero bytes, the wrapper's private tree,
// that tree's length in 8 bytes and the identifier.
struct ComponentState
{
    // Walks back from the end. For a 1000-byte state with a private length of 100: the length sits
    // at bytes 977 to 984, the plug-in's part takes 1000 - 15 - 16 - 100 = 869 bytes, the zero
    // field takes 869 to 876, and the tree takes 877 to 976. Only states the wrapper has just
    // written are parsed this way, since no size is checked.
    explicit ComponentState (const juce::MemoryBlock& state)
    {
        const auto size = state.getSize();
        state.copyTo (&privateLength, (int) (size - identifierBytes - lengthBytes), lengthBytes);
        // The field is stored little-endian, so it is swapped only on a big-endian machine.
        privateLength = juce::ByteOrder::swapIfBigEndian (privateLength);

        const auto pluginBytes = size - identifierBytes - 2 * lengthBytes - (size_t) privateLength;
        pluginPart = { state.getData(), pluginBytes };
        privateSection = { juce::addBytesToPointer (state.getData(), pluginBytes + lengthBytes), (size_t) privateLength };
        // A missing property or an unreadable tree gives a void value, which converts to false.
        bypass = juce::ValueTree::readFromData (privateSection.getData(), privateSection.getSize())["Bypass"];
    }

    // The length exactly as read from the state's length field.
    std::uint64_t privateLength = 0;
    juce::MemoryBlock pluginPart, privateSection;
    bool bypass = false;
};

// Each parameter's id in the plug-in's own state and its range in its own unit, in the host's order.
const struct
{
    // Eleven entries, one per plug-in parameter in host order; the wrapper's bypass has no entry,
    // so indices here match the host's list up to but not including the bypass.
    const char* id;
    double start, end;
} plainRanges[] {
    { "drive", 0, 36 },     { "saturation", 0, 100 }, { "bass", -12, 12 }, { "mid", -12, 12 },
    { "treble", -12, 12 },  { "output", -24, 12 },    { "highGain", 0, 1 }, { "crush", 0, 100 },
    { "noise", 0, 100 },    { "wobble", 0, 100 },     { "mix", 0, 100 },
};

// A linear map from the parameter's own unit onto 0 to 1. Output at 0 dB gives (0 + 24) / 36 =
// 0.667, its default; Drive at 20 dB gives 20 / 36 = 0.556.
double normalised (int index, double plainValue)
{
    const auto& range = plainRanges[index];
    return (plainValue - range.start) / (range.end - range.start);
}

// The plug-in's own blob around an XML text: magic, the text's length, the text and a zero byte.
juce::MemoryBlock pluginBlobOf (const std::string& text)
{
    // Four magic bytes, then the text's length as a little-endian 32-bit value, the text itself
    // and one zero byte, so the blob is always 9 bytes longer than the text.
    juce::MemoryBlock blob ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    blob.append (&length, sizeof (length));
    blob.append (text.data(), text.size());
    blob.append ("", 1);
    return blob;
}

// The XML text of the plug-in's own blob.
juce::String pluginTextOf (const juce::MemoryBlock& blob)
{
    // Skips the 8-byte header and drops the trailing zero: 9 bytes fewer than the blob.
    // Precondition: the blob is at least 9 bytes long.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// Wraps the given child elements in a PARAMETERS root after an XML declaration; the children are
// inserted verbatim, so damaged markup reaches the plug-in unchanged.
std::string pluginStateWith (const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>" + children + "</PARAMETERS>";
}

// Reopens a component state as a DAW does: the component takes it, its edit controller reads the
// parameters back from the component, and the host reads them from the controller.
void reopen (juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentState)
{
    // The framework's VST3 host saves its state as XML whose IComponent child holds the component
    // state in base64. Only that text is replaced, so setStateInformation then takes the ordinary
    // path from component to controller to host.
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    // Both checks are fatal, so a state in an unexpected layout stops the test before anything is
    // restored.
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// The normalised values the plug-in's parameters hold, as the host sees them.
std::vector<float> heldValues (juce::AudioPluginInstance& instance)
{
    // Reads only the plug-in's eleven parameters; the bypass is left out, matching plainRanges.
    std::vector<float> values;

    for (int index = 0; index < (int) std::size (plainRanges); ++index)
        values.push_back (instance.getParameters()[index]->getValue());

    return values;
}
} // namespace

TEST_F (HostedPlugin, DescriptionNamesTheEffect)
{
    // The channel counts come from the live instance, while the names come from the description
    // scanned once for the suite.
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto described = instance->getPluginDescription();
    EXPECT_EQ (described.numInputChannels, 2);
    EXPECT_EQ (described.numOutputChannels, 2);

    EXPECT_EQ (description->name, "Skorvel VST");
    EXPECT_EQ (description->descriptiveName, "Skorvel VST");
    EXPECT_EQ (description->manufacturerName, "Skorvel Audio");
    EXPECT_EQ (description->version, "0.0.6");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);
}

TEST_F (HostedPlugin, FactoryListsTheThreeClasses)
{
    // Path to the shared library inside the bundle for 64-bit x86 Linux, opened separately from
    // the framework's own load of the bundle.
    const auto library = juce::File (bundlePath).getChildFile ("Contents/x86_64-linux/Skorvel VST.so");
    // RTLD_LOCAL keeps the library's symbols out of the global namespace. dlopen counts handles,
    // so the dlclose at the end drops only this one.
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    using GetFactory = Steinberg::IPluginFactory* (*)();
    // The factory entry point; ModuleEntry and ModuleExit are the further entry points a Linux
    // host calls around loading and unloading.
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    EXPECT_NE (dlsym (handle, "ModuleEntry"), nullptr);
    EXPECT_NE (dlsym (handle, "ModuleExit"), nullptr);

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    // Filled in by the factory; the vendor is expected, while the URL and e-mail fields are
    // expected to be empty.
    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Skorvel Audio");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);

    // queryInterface hands over a counted reference, released at the end before the plain factory.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)),
               Steinberg::kResultOk);

    // The three classes in the order the factory enumerates them; classWord is the second 32-bit
    // word of each class id, the only word that differs between them.
    const struct
    {
        const char* category;
        Steinberg::uint32 classWord;
        const char* subCategories;
    } expected[] {
        { "Audio Module Class", 0x9182FAEB, "Fx" },
        { "Component Controller Class", 0x1234ABCD, "Fx" },
        { "Plugin Compatibility Class", 0xC0DEF00D, "" },
    };

    // Fatal, because the loop below reads exactly three entries.
    ASSERT_EQ (factory2->countClasses(), 3);

    for (Steinberg::int32 index = 0; index < 3; ++index)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (index, &classInfo), Steinberg::kResultOk);
        const auto& e = expected[index];

        EXPECT_STREQ (classInfo.category, e.category);
        EXPECT_STREQ (classInfo.name, "Skorvel VST");
        EXPECT_STREQ (classInfo.version, "0.0.6");
        EXPECT_STREQ (classInfo.sdkVersion, "VST 3.7.12");
        EXPECT_STREQ (classInfo.subCategories, e.subCategories);
        EXPECT_EQ (classInfo.classFlags, 0u);
        EXPECT_EQ (classInfo.cardinality, Steinberg::PClassInfo::kManyInstances);

        // Built from the class id's 16 bytes; the four 32-bit words are then checked one at a
        // time.
        const Steinberg::FUID cid (classInfo.cid);
        EXPECT_EQ (cid.getLong1(), 0xABCDEF01u) << e.category;
        EXPECT_EQ (cid.getLong2(), e.classWord) << e.category;
        EXPECT_EQ (cid.getLong3(), 0x536B7276u) << e.category; // 'Skrv'
        EXPECT_EQ (cid.getLong4(), 0x536B5674u) << e.category; // 'SkVt'
    }

    // Both references are released before dlclose, because the objects' code lives in the library
    // being closed.
    factory2->release();
    factory->release();
    dlclose (handle);
}

// The plug-in's eleven parameters in their layout order, followed by the wrapper's bypass as the
// twelfth.
TEST_F (HostedPlugin, ParametersInLayoutOrderThenBypass)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // Fatal, because the loop indexes expectedParameters by the instance's parameter count.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& e = expectedParameters[index];
        auto* parameter = parameters[index];

        // getName takes a maximum length; 100 characters is enough for every expected name.
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getLabel(), e.label) << e.name;
        EXPECT_NEAR (parameter->getDefaultValue(), e.normalisedDefault, 1.0e-6f) << e.name;
        // A fresh instance must hold its defaults, so the current value is checked against the
        // same numbers as the default.
        EXPECT_NEAR (parameter->getValue(), e.normalisedDefault, 1.0e-6f) << e.name;
        EXPECT_EQ (parameter->getNumSteps(), e.numSteps) << e.name;
        EXPECT_TRUE (parameter->isAutomatable()) << e.name;
    }

    // The bypass the host reports must be the very last parameter object, not merely a parameter
    // with the same name.
    EXPECT_EQ (instance->getBypassParameter(), parameters.getLast());
    // Worked check of the defaults: Drive 8 / 36 of 0 to 36 dB reads 8.0, and Treble at -12 + 24 ×
    // 8 / 24 reads -4.0.
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "8.0");
    EXPECT_EQ (parameters[4]->getCurrentValueAsText(), "-4.0");
}

TEST_F (HostedPlugin, LayoutsMidiLatencyTailAndPrograms)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    // Only matching mono or stereo layouts are accepted; mixed layouts and 5.1 are refused.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));

    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());

    // Without a program-change parameter the framework's host lists no programs, so ask the component's
    // unit info directly: one list in the root unit holding one unnamed program.
    auto* component = componentOf (*instance);
    // Fatal, since the calls below go through this pointer.
    ASSERT_NE (component, nullptr);
    // Filled by queryInterface with a counted reference, released at the end of the test.
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);

    ASSERT_EQ (units->getUnitCount(), 1);
    // Value-initialised, so fields the call does not write read as zero.
    Steinberg::Vst::UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultOk);
    EXPECT_EQ (root.id, Steinberg::Vst::kRootUnitId);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.id, root.programListId);
    EXPECT_EQ (list.programCount, 1);
    // The list name is a UTF-16 String128, converted to compare it with a plain string.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (list.name))),
               "Factory Presets");

    // Pre-filled with a non-zero character, so a call that wrote nothing would leave 'x'; finding
    // a zero there proves the plug-in wrote an empty name.
    Steinberg::Vst::String128 programName {};
    programName[0] = 'x';
    ASSERT_EQ (units->getProgramName (list.id, 0, programName), Steinberg::kResultOk);
    EXPECT_EQ (programName[0], 0);
    units->release();
}

TEST_F (HostedPlugin, ProcessesAudioAtCommonRatesAndBlockSizes)
{
    // Used both as the creation block size and as prepareToPlay's maximum, so every size in the
    // list fits in one call.
    constexpr int largestBlock = 4096;
    const int blockSizes[] { 1, 2, 3, 17, 64, 127, 512, 1000, largestBlock };

    for (const auto& layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            // A fresh instance for each layout and rate, so every combination starts from the
            // defaults.
            auto instance = createInstance (sampleRate, largestBlock);
            ASSERT_NE (instance, nullptr);
            // The layout must be set before prepareToPlay, which then prepares for that channel
            // count.
            ASSERT_TRUE (instance->setBusesLayout (layoutOf (layout, layout)));
            instance->prepareToPlay (sampleRate, largestBlock);

            const auto channels = layout.size();
            // One seeded generator runs through all block sizes, so each block gets new but
            // repeatable noise.
            juce::Random random (42);
            juce::MidiBuffer midi;

            for (const auto blockSize : blockSizes)
            {
                juce::AudioBuffer<float> buffer (channels, blockSize);
                for (int channel = 0; channel < channels; ++channel)
                    for (int sample = 0; sample < blockSize; ++sample)
                        buffer.setSample (channel, sample, random.nextFloat() * 1.6f - 0.8f);

                // Processed in place; only finiteness is checked, not the sound itself.
                instance->processBlock (buffer, midi);

                for (int channel = 0; channel < channels; ++channel)
                    for (int sample = 0; sample < blockSize; ++sample)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (channel, sample)))
                            << sampleRate << " Hz, block " << blockSize << ", channel " << channel;
            }

            // Paired with prepareToPlay before the instance is destroyed.
            instance->releaseResources();
        }
    }
}

TEST_F (HostedPlugin, ProcessBeforeActivationOrAtRateZeroHandsTheAudioBack)
{
    // Some hosts call process after setupProcessing without ever activating; others activate after
    // setting up a rate of 0.
    for (const auto activate : { false, true })
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        // Without activate, process runs with neither setupProcessing nor setActive having been
        // called; with it, both are called with a rate of 0.
        DirectProcessing plugin (*instance);
        ASSERT_TRUE (plugin.isValid());

        if (activate)
        {
            ASSERT_TRUE (plugin.activate (0.0));
        }

        juce::Random random (17);

        for (int block = 0; block < 4; ++block)
        {
            const auto input = noiseBlock (random);
            // Bit-identical output means the input was handed straight through, on each of four
            // consecutive blocks.
            EXPECT_TRUE (sameBits (plugin.process (input), input)) << "activated " << activate << ", block " << block;
        }
    }
}

TEST_F (HostedPlugin, NotANumberInTheParameterChangesIsIgnored)
{
    // Two instances take the same audio; one also gets a NaN for every parameter on every block.
    auto poisoned = createInstance();
    auto clean = createInstance();
    ASSERT_TRUE (poisoned != nullptr && clean != nullptr);

    // Taken before any NaN arrives, as the reference that the final save is compared against.
    const auto presetBefore = presetOf (*poisoned);
    ASSERT_GT (presetBefore.getSize(), 0u);

    ParameterChanges changes;
    const auto& parameters = poisoned->getParameters();

    // Eleven NaN changes, one per plug-in parameter; the same changes object is handed to every
    // block.
    for (int index = 0; index < parameters.size() - 1; ++index) // all but the wrapper's bypass
        changes.add (vstParamIdOf (*parameters[index]), std::numeric_limits<double>::quiet_NaN());

    ASSERT_EQ (changes.getParameterCount(), 11);

    // Both processors are set up the same way, so any difference in output can only come from the
    // NaN changes.
    DirectProcessing poisonedPlugin (*poisoned), cleanPlugin (*clean);
    ASSERT_TRUE (poisonedPlugin.isValid() && cleanPlugin.isValid());

    // If the first activation fails, the second is not attempted, and the fatal assertion ends the
    // test.
    ASSERT_TRUE (poisonedPlugin.activate (48000.0) && cleanPlugin.activate (48000.0));

    // Each input block is generated once and fed to both instances, so their outputs can be
    // compared bit for bit.
    juce::Random random (23);

    // Longer than the parameters' glides, so a NaN that reached a smoother would show.
    for (int block = 0; block < 12; ++block)
    {
        const auto input = noiseBlock (random);
        const auto out = poisonedPlugin.process (input, &changes);
        const auto reference = cleanPlugin.process (input);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "block " << block;

        // Identical to the instance that never saw a NaN: the NaN values changed nothing.
        EXPECT_TRUE (sameBits (out, reference)) << "block " << block;
        // Not equal to the input, so the plug-in did not simply pass the audio through.
        EXPECT_FALSE (sameBits (out, input)) << "block " << block; // the effect really ran
    }

    // The saved state still holds the values from before; no "nan" reaches a project.
    const auto presetAfter = presetOf (*poisoned);
    // The stored preset is byte for byte what it was before the NaN blocks.
    EXPECT_EQ (presetAfter, presetBefore);
    EXPECT_FALSE (presetAfter.toString().containsIgnoreCase ("nan"));
}

TEST_F (HostedPlugin, DamagedPrivateLengthInASavedStateIsNeverReadOutsideIt)
{
    // A project saved with the settings away from their defaults and the bypass off.
    auto source = createInstance();
    ASSERT_NE (source, nullptr);
    // Drive at 20 dB, mix at 0.42 (42 %) and high input gain on, so the plug-in's part differs
    // from a target's defaults.
    automate (*source, { { driveIndex, 20.0 / 36.0 }, { mixIndex, 0.42 }, { highGainIndex, 1.0 } });
    const auto saved = componentStateOf (*source);
    const ComponentState savedParts (saved);
    ASSERT_FALSE (savedParts.bypass);

    // Where the 8-byte length field starts: 23 bytes before the end of the state.
    const auto lengthOffset = saved.getSize() - identifierBytes - lengthBytes;

    // Overwrites only the length field, so the state keeps its size and every other byte.
    const auto withLength = [&] (std::uint64_t length)
    {
        auto state = saved;
        length = juce::ByteOrder::swapIfBigEndian (length);
        state.copyFrom (&length, (int) lengthOffset, lengthBytes);
        return state;
    };

    // Appends the identifier with no length field before it, so whatever bytes precede it are read
    // as the length. A block of 8 zero bytes yields a 23-byte state whose length is 0; an empty
    // block yields 15 bytes, too short to hold a length field at all.
    const auto identifierAfter = [] (juce::MemoryBlock state)
    {
        state.append (privateDataIdentifier, identifierBytes);
        return state;
    };

    // For each damaged state: whether the plug-in's part is expected to come back as saved, and
    // which bypass to expect afterwards.
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        bool pluginPartRestored;
        std::optional<bool> bypass; // none: a wrong length that fits reads whatever lies there
    } cases[] {
        { "consistent", saved, true, false },
        { "length 0", withLength (0), true, true },
        { "one too many", withLength (savedParts.privateLength + 1), true, std::nullopt },
        { "the state's size", withLength (saved.getSize()), true, true },
        { "0x400", withLength (0x400), true, true },
        { "0x7fff0000", withLength (0x7fff0000), true, true },
        { "2^63", withLength (std::uint64_t { 1 } << 63), true, true },
        { "2^64 - 1", withLength (std::numeric_limits<std::uint64_t>::max()), true, true },
        { "identifier right after the plug-in's part", identifierAfter (savedParts.pluginPart), true, true },
        { "identifier alone", identifierAfter ({}), false, true },
        { "identifier after a length field only", identifierAfter (juce::MemoryBlock (lengthBytes, true)), false, true },
    };

    for (const auto& c : cases)
    {
        // Reopened onto an instance whose settings are the defaults and whose bypass is on.
        auto target = createInstance();
        ASSERT_NE (target, nullptr);
        automate (*target, { { bypassIndex, 1.0 } });
        const ComponentState before (componentStateOf (*target));
        // Checks the starting point, since each expected bypass value depends on it.
        ASSERT_TRUE (before.bypass);

        // Cases with pluginPartRestored false expect the target to keep its own plug-in part.
        restoreComponentState (*target, c.state);
        const ComponentState after (componentStateOf (*target));

        // Either the saved plug-in part or the target's untouched one, as each case expects.
        EXPECT_EQ (bytesOf (after.pluginPart), bytesOf (c.pluginPartRestored ? savedParts.pluginPart : before.pluginPart))
            << c.name;

        // Skipped where the length points at other bytes that still lie inside the state.
        if (c.bypass.has_value())
        {
            EXPECT_EQ (after.bypass, *c.bypass) << c.name;
        }
    }

    // A consistent state comes back byte for byte.
    auto target = createInstance();
    // A fresh target, which has not been through any of the damaged restores above.
    ASSERT_NE (target, nullptr);
    restoreComponentState (*target, saved);
    // Restoring an intact state and saving again gives exactly the bytes that were restored.
    EXPECT_EQ (bytesOf (componentStateOf (*target)), bytesOf (saved));
}

TEST_F (HostedPlugin, TypedTextThatIsNotANumberKeepsTheParameterWhereItIs)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    // Drive is first set to 20 dB, so a text that is not a number can be seen to return this value
    // rather than 0 or the default.
    automate (*instance, { { driveIndex, 20.0 / 36.0 } });

    // The framework's host reads a value box's text through the plug-in's edit controller.
    const struct
    {
        int index;
        const char* text;
        double expected;
    } cases[] {
        { driveIndex, "nan", 20.0 / 36.0 },
        { driveIndex, "NaN", 20.0 / 36.0 },
        { driveIndex, " -nan dB", 20.0 / 36.0 },
        { mixIndex, "+nan", 1.0 },
        { driveIndex, "inf", 1.0 },
        { driveIndex, "-inf", 0.0 },
        { outputIndex, "-inf dB", 0.0 },
        { driveIndex, "12.5 dB", 12.5 / 36.0 },
        { driveIndex, " 3 ", 3.0 / 36.0 },
        { mixIndex, "50 %", 0.5 },
        { outputIndex, "-", 24.0 / 36.0 },
        { driveIndex, "99", 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (instance->getParameters()[c.index]->getValueForText (c.text), c.expected, 1.0e-6) << c.text;
}

TEST_F (HostedPlugin, DamagedStateHoldsWhatItsNextSaveRestores)
{
    // Each case names one parameter, its value before the reopen and the value it should hold
    // afterwards, both in the parameter's own unit. The literal for the non-UTF-8 byte is split
    // after \xb1 so that the following 0 is not read as another hex digit.
    const struct
    {
        const char* name;
        std::string children;
        int index;
        double before, expected; // the named parameter, in its own unit
    } cases[] {
        { "repeated value", R"(<PARAM id="mid" value="-3.0" value="1.5"/>)", midIndex, 6.0, -3.0 },
        { "repeated id", R"(<PARAM id="mid" value="-3.0" id="mix" value="100.0"/>)", midIndex, 6.0, -3.0 },
        { "a byte that is not UTF-8 in a number", "<PARAM id=\"wobble\" value=\"0\xb1" "0\"/>", wobbleIndex, 50.0, 0.0 },
        { "an overlong encoding in an id", "<PARAM id=\"mi\xc1\xa4\" value=\"7.0\"/>", midIndex, 5.0, 5.0 },
        { "two children for one parameter", R"(<PARAM id="drive" value="5.0"/><PARAM id="drive" value="30.0"/>)",
          driveIndex, 20.0, 30.0 },
        { "a number beyond the range", R"(<PARAM id="drive" value="99"/>)", driveIndex, 36.0, 36.0 },
        { "a number off the step", R"(<PARAM id="drive" value="12.34"/>)", driveIndex, 12.3, 12.3 },
        { "no value", R"(<PARAM id="drive"/>)", driveIndex, 8.0, 8.0 },
    };

    for (const auto& c : cases)
    {
        auto restored = createInstance();
        ASSERT_NE (restored, nullptr);
        // The parameter is first moved off its default; for example, Mid at 6.0 in -12 to 12 is 18
        // / 24 = 0.75.
        automate (*restored, { { c.index, normalised (c.index, c.before) } });
        // The damaged XML goes in as the plug-in's whole part, with the wrapper's section taken
        // from the instance's own state.
        reopen (*restored, pluginBlobOf (pluginStateWith (c.children)));

        // Read as the host sees them after the reopen.
        const auto held = heldValues (*restored);
        EXPECT_NEAR (held[(size_t) c.index], normalised (c.index, c.expected), 1.0e-6) << c.name;

        // The next save names every parameter once, with the value it holds.
        const auto saved = componentStateOf (*restored);
        // The save is split so that only the plug-in's own XML is parsed below.
        const ComponentState savedParts (saved);
        // Fatal if the save cannot be parsed, because the loop below reads its children.
        const auto xml = juce::parseXML (pluginTextOf (savedParts.pluginPart));
        ASSERT_NE (xml, nullptr) << c.name;

        // Every parameter must appear exactly once in the save.
        for (int index = 0; index < (int) std::size (plainRanges); ++index)
        {
            std::vector<double> values;

            for (const auto* child : xml->getChildIterator())
                if (child->getStringAttribute ("id") == plainRanges[index].id)
                    values.push_back (child->getDoubleAttribute ("value", std::numeric_limits<double>::quiet_NaN()));

            EXPECT_EQ (values.size(), 1u) << c.name << ": " << plainRanges[index].id;

            if (! values.empty())
            {
                // The saved number, converted back to 0 to 1, must match what the host holds.
                EXPECT_NEAR (normalised (index, values.front()), held[(size_t) index], 1.0e-6) << c.name << ": " << plainRanges[index].id;
            }
        }

        // Reopened on another instance, that save holds the same and saves itself again unchanged.
        auto reopened = createInstance();
        // The full component state, wrapper section included, is reopened on a second instance.
        ASSERT_NE (reopened, nullptr);
        reopen (*reopened, saved);
        // The second instance must hold the same eleven values as the first.
        EXPECT_EQ (heldValues (*reopened), held) << c.name;
        // Saving the second instance again must reproduce the first save's plug-in part exactly.
        EXPECT_EQ (bytesOf (ComponentState (componentStateOf (*reopened)).pluginPart), bytesOf (savedParts.pluginPart)) << c.name;
    }
}

TEST_F (HostedPlugin, OversizedStateIsIgnoredAndEverySaveStaysQuick)
{
    // One PARAM element with Drive at 30 followed by count empty attributes named a0, a1 and so
    // on; the first ten, a0 to a9, take 5 bytes each.
    const auto withAttributes = [] (int count)
    {
        std::string element = R"(<PARAM id="drive" value="30.0")";

        for (int i = 0; i < count; ++i)
            element += " a" + std::to_string (i) + "=\"\"";

        return pluginStateWith (element + "/>");
    };

    // A state of exactly the given size, its bulk in an unknown child's attribute.
    const auto ofSize = [] (size_t bytes)
    {
        // The frame with an empty PAD attribute; the padding fills it up to exactly the requested
        // size. Precondition: the requested size is at least the frame's size.
        const auto frame = pluginStateWith (R"(<PARAM id="drive" value="30.0"/><PAD a=""/>)");
        return pluginStateWith (R"(<PARAM id="drive" value="30.0"/><PAD a=")" + std::string (bytes - frame.size(), 'x') + "\"/>");
    };

    // As many attributes as the largest state accepted holds.
    auto mostAttributes = 0;
    // Grows the count until one more attribute would push the text past 16 KiB, leaving the
    // largest count that still fits.
    while (withAttributes (mostAttributes + 1).size() <= 16 * 1024)
        ++mostAttributes;

    // The sizes here are those of the XML text; pluginBlobOf adds 9 bytes of framing around it.
    const struct
    {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] {
        { "100 000 attributes on one element", withAttributes (100000), false },
        { "20 000 attributes on one element", withAttributes (20000), false },
        { "one byte over 16 KiB", ofSize (16 * 1024 + 1), false },
        { "16 KiB", ofSize (16 * 1024), true },
        { "as many attributes as 16 KiB holds", withAttributes (mostAttributes), true },
    };

    for (const auto& c : cases)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        // Drive starts at 20 dB, so an accepted state visibly changes it to 30 while a rejected
        // one leaves the earlier save's bytes.
        automate (*instance, { { driveIndex, 20.0 / 36.0 } });
        const auto before = ComponentState (componentStateOf (*instance)).pluginPart;

        // The time covers both the restore and the save after it.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        restoreComponentState (*instance, pluginBlobOf (c.text));
        const auto saved = componentStateOf (*instance);
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

        // Limits the restore and the save together to one second.
        EXPECT_LT (elapsedMs, 1000.0) << c.name;
        const auto pluginPart = ComponentState (saved).pluginPart;

        if (c.accepted)
        {
            // An accepted state must carry the new Drive value into the next save.
            EXPECT_TRUE (pluginTextOf (pluginPart).contains (R"(<PARAM id="drive" value="30.0")")) << c.name;
        }
        else
        {
            // A rejected state leaves the plug-in's part exactly as it was before the restore.
            EXPECT_EQ (bytesOf (pluginPart), bytesOf (before)) << c.name;
        }
    }
}

TEST_F (HostedPlugin, DamagedPrivateSectionKeepsTheBypassAndRestoresThePlugin)
{
    // The plug-in's part of a project saved with the settings away from their defaults, and the
    // wrapper's own sections with the bypass off and on.
    auto source = createInstance();
    ASSERT_NE (source, nullptr);
    // The same settings as the other saved-state test, so the plug-in's part differs from a new
    // target's defaults.
    automate (*source, { { driveIndex, 20.0 / 36.0 }, { mixIndex, 0.42 }, { highGainIndex, 1.0 } });
    const ComponentState saved (componentStateOf (*source));
    // A second block on the same instance switches the bypass on; the other settings stay as the
    // first block left them.
    automate (*source, { { bypassIndex, 1.0 } });
    const ComponentState savedBypassed (componentStateOf (*source));
    // The two private sections must differ in the bypass alone, or the cases below would prove
    // nothing.
    ASSERT_TRUE (! saved.bypass && savedBypassed.bypass);

    using Stream = juce::MemoryOutputStream;
    // The largest count writeCompressedInt can express, 2^31 - 1.
    constexpr auto hugeCount = std::numeric_limits<int>::max();

    // Sections laid out byte by byte as ValueTree::writeToStream does, so that any count can be wrong:
    // the wrapper's type and a property count, then "Bypass" off as the first property.
    const auto startTree = [] (Stream& out, int numProperties)
    {
        out.writeString ("JUCEPrivateData");
        // The property count includes the Bypass property written just below.
        out.writeCompressedInt (numProperties);
        out.writeString ("Bypass");
        // The value's byte count: a bool takes a single marker byte.
        out.writeCompressedInt (1);
        out.writeByte (3); // false
    };

    // Runs the given writer against a fresh stream and returns the bytes it wrote.
    const auto section = [] (auto write)
    {
        Stream out;
        write (out);
        return out.getMemoryBlock();
    };

    // A tree nested depth levels deep: each level declares one child with no properties, and the
    // innermost declares no children, so every count in the section is consistent.
    const auto nestedChildren = [&] (int depth)
    {
        return section ([&] (Stream& out)
        {
            startTree (out, 1);

            for (int level = 0; level < depth; ++level)
            {
                // This count belongs to the tree just written, that is, the wrapper's tree or the
                // previous Child.
                out.writeCompressedInt (1); // one child, with no properties
                out.writeString ("Child");
                out.writeCompressedInt (0);
            }

            // The innermost child has no children, which closes every level at once.
            out.writeCompressedInt (0);
        });
    };

    // A property holding an array that holds one array, and so on, every byte count consistent.
    // Written backwards from the innermost value, a void, since each count covers all inside it.
    const auto nestedArrays = [&] (int depth)
    {
        // Starts with the single zero byte of a void value. Each level adds a size, the array
        // marker and a count of 1. Building back to front appends bytes instead of inserting at
        // the start, which keeps 300 000 levels quick.
        std::vector<char> reversed { 0 };

        for (int level = 0; level < depth; ++level)
        {
            Stream prefix;
            // The size covers the marker byte, the 2-byte count of 1 and everything inside. For
            // one level: 1 + 2 + 1 = 4, giving 6 bytes in all once the size's own 2 bytes are
            // added.
            prefix.writeCompressedInt ((int) reversed.size() + 3); // marker, one value, the value
            prefix.writeByte (7);
            prefix.writeCompressedInt (1);
            const auto* bytes = static_cast<const char*> (prefix.getData());
            // Appends the prefix's bytes reversed, so that reversing the whole vector at the end
            // puts each prefix in front of what it contains.
            reversed.insert (reversed.end(), std::make_reverse_iterator (bytes + prefix.getDataSize()),
                             std::make_reverse_iterator (bytes));
        }

        return section ([&] (Stream& out)
        {
            // Two properties: Bypass and the Nested array.
            startTree (out, 2);
            out.writeString ("Nested");
            // Reversed back into writing order, with the outermost array first.
            out.write (std::vector<char> (reversed.rbegin(), reversed.rend()).data(), reversed.size());
            // The wrapper's tree itself has no children.
            out.writeCompressedInt (0);
        });
    };

    // An intact tree with content the wrapper does not write; it sets the bypass on, so the test
    // shows that such extras do not block restoring the bypass.
    juce::ValueTree extended ("JUCEPrivateData", { { "Bypass", true }, { "Colour", "teal" } },
                              { juce::ValueTree ("Child", { { "Level", 4 } }, { juce::ValueTree ("Grandchild") }) });
    // One value of each kind: int, 64-bit int, double, bool, string, binary and a nested array
    // holding a void.
    extended.setProperty ("Values", juce::Array<juce::var> { 1, juce::int64 { 1 } << 40, 2.5, false, "three",
                                                             juce::var (juce::MemoryBlock ("\x01\x02", 2)),
                                                             juce::Array<juce::var> { juce::var() } }, nullptr);
    Stream extendedBytes;
    extended.writeToStream (extendedBytes);

    const struct
    {
        const char* name;
        juce::MemoryBlock section;
        std::optional<bool> bypass; // what an intact section sets; none: damaged, the bypass stays
    } cases[] {
        { "the wrapper's own, bypass off", saved.privateSection, false },
        { "the wrapper's own, bypass on", savedBypassed.privateSection, true },
        { "properties, children and values the wrapper never writes", extendedBytes.getMemoryBlock(), true },

        { "2^31-1 properties in 21 bytes", section ([] (Stream& out)
          {
              // 16 bytes for the name and its terminating zero plus 5 for the count: 21 bytes in
              // all, declaring properties that never follow.
              out.writeString ("JUCEPrivateData");
              out.writeCompressedInt (hugeCount);
          }), std::nullopt },
        { "ends after one of its two properties", section ([&] (Stream& out) { startTree (out, 2); }), std::nullopt },
        { "an array of 2^31-1 values", section ([&] (Stream& out)
          {
              // Two properties declared, but only the Bypass and this array follow.
              startTree (out, 2);
              out.writeString ("Values");
              // 6 bytes: the array marker plus a 5-byte count, with no elements behind it.
              out.writeCompressedInt (6);
              out.writeByte (7);
              out.writeCompressedInt (hugeCount);
              // The tree's child count, after an array that claims far more than the section
              // holds.
              out.writeCompressedInt (0);
          }), std::nullopt },
        { "2^31-1 children", section ([&] (Stream& out)
          {
              // A valid Bypass property, then a child count for children that are never written.
              startTree (out, 1);
              out.writeCompressedInt (hugeCount);
          }), std::nullopt },
        // By its byte count the bool takes in an array of 2^31-1 values, leaving a harmless second
        // property; the reader takes the bool alone and goes on into the array.
        { "a bool whose byte count hides an array", section ([] (Stream& out)
          {
              // Written separately so its size can go into the Bypass value's byte count. "Values"
              // and its zero take 7 bytes, the size 2, the marker 1 and the count 5: 15 bytes,
              // making the Bypass count 16.
              Stream hidden;
              hidden.writeString ("Values");
              hidden.writeCompressedInt (6);
              hidden.writeByte (7);
              hidden.writeCompressedInt (hugeCount);

              out.writeString ("JUCEPrivateData");
              out.writeCompressedInt (2);
              out.writeString ("Bypass");
              out.writeCompressedInt (1 + (int) hidden.getDataSize());
              out.writeByte (3);
              out << hidden.getMemoryBlock();
              // The second property the byte counts promise: a one-letter name with a void value.
              out.writeString ("V");
              out.writeCompressedInt (0);
              // No children for the wrapper's tree.
              out.writeCompressedInt (0);
          }), std::nullopt },
        { "200 000 nested children", nestedChildren (200000), std::nullopt },
        { "300 000 nested arrays", nestedArrays (300000), std::nullopt },
        { "1000 nested children", nestedChildren (1000), std::nullopt },
        { "1000 nested arrays", nestedArrays (1000), std::nullopt },
        { "790 KB of distinct properties", section ([&] (Stream& out)
          {
              // 100 001 properties: Bypass plus the 100 000 written below.
              startTree (out, 100001);

              for (int i = 0; i < 100000; ++i)
              {
                  out.writeString ("p" + juce::String (i));
                  // A size of 0 makes each value void, so each property costs only its name and
                  // one byte.
                  out.writeCompressedInt (0);
              }

              // No children for the wrapper's tree.
              out.writeCompressedInt (0);
          }), std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The bypass starts opposite to what an intact section sets, and on before a damaged one.
        const auto bypassedBefore = ! c.bypass.value_or (false);
        // A fresh target for each case, so no earlier restore affects the next one.
        auto target = createInstance();
        ASSERT_NE (target, nullptr);
        // An intact section with the bypass off finds it on beforehand, one with the bypass on
        // finds it off, and a damaged section finds it on.
        automate (*target, { { bypassIndex, bypassedBefore ? 1.0 : 0.0 } });

        // Laid out as the wrapper writes a state: the saved plug-in part, 8 zero bytes, the
        // section, its length and the identifier.
        Stream state;
        state << saved.pluginPart;
        state.writeInt64 (0);
        state << c.section;
        // The outer length always matches the section, so only the counts inside the section can
        // be wrong.
        state.writeInt64 ((juce::int64) c.section.getSize());
        state.write (privateDataIdentifier, identifierBytes);

        // Times the restore alone; the save below is not included.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        restoreComponentState (*target, state.getMemoryBlock());
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

        const ComponentState after (componentStateOf (*target));
        // Whatever the section holds, the plug-in's part must come back as saved.
        EXPECT_EQ (bytesOf (after.pluginPart), bytesOf (saved.pluginPart)) << c.name;
        // An intact section sets its own bypass; a damaged one leaves the target's.
        EXPECT_EQ (after.bypass, c.bypass.value_or (bypassedBefore)) << c.name;
        // No section, however deep or large, may hold the restore up for two seconds.
        EXPECT_LT (elapsedMs, 2000.0) << c.name;
    }
}

int main (int argc, char** argv)
{
    // gtest removes its own flags from argv first, so argv[1] is the bundle path even when gtest
    // flags are given.
    testing::InitGoogleTest (&argc, argv);

    // Without a bundle path no test can run; the process exits with status 2 after printing the
    // usage.
    if (argc < 2)
    {
        std::cerr << "usage: SkorvelHostTests <path to Skorvel VST.vst3>\n";
        return 2;
    }

    // Must be set before RUN_ALL_TESTS, since SetUpTestSuite reads it.
    bundlePath = argv[1];
    // Keeps the framework initialised for every test and for TearDownTestSuite; it is shut down
    // only after RUN_ALL_TESTS returns.
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
