#include "EngineTestHelpers.h"

#include <cstdlib>
#include <new>

// Counting replacements of the global allocation functions. They count only on the thread that
// switched counting on, so the framework's other threads cannot disturb a measurement.
namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void* countedAllocate (std::size_t size)
{
   #if defined (__SANITIZE_ADDRESS__)
    if (countingAllocations)
        ++allocationCount;
   #endif

    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

struct AllocationCounter
{
    AllocationCounter()
    {
        allocationCount = 0;
        countingAllocations = true;
    }

    ~AllocationCounter() { countingAllocations = false; }

    int count() const { return allocationCount; }
};
} // namespace

// The framework's own storage (filter states, delay lines, coefficients) comes straight from malloc and
// realloc, so those are counted too. Sanitizer builds keep their own allocator and count operator new only.
#if ! defined (__SANITIZE_ADDRESS__)
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    return __libc_realloc (memory, size);
}
}
#endif

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

using namespace engine_test;

TEST (EngineAllocations, ProcessingAllocatesNothingUnlessAToneGainMoves)
{
    SkorvelVSTAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto countForBlocks = [&] (int blocks)
    {
        AllocationCounter counter;

        for (int block = 0; block < blocks; ++block)
        {
            fillSine (buffer, 48000.0, 440.0, 0.5f);
            process (processor, buffer);
        }

        return counter.count();
    };

    EXPECT_EQ (countForBlocks (4), 0) << "defaults";

    // Every stage on and the smoothers gliding towards their new targets.
    for (const auto& [id, value] : { std::pair { "crush", 40.0f }, { "noise", 30.0f }, { "wobble", 70.0f },
                                     { "mix", 60.0f }, { "highGain", 1.0f }, { "drive", 30.0f } })
        setParameter (processor, id, value);

    EXPECT_EQ (countForBlocks (8), 0) << "every stage active";

    // The counter does see the one allocation that is allowed: a tone-filter rebuild.
    setParameter (processor, "treble", 3.0f);
    EXPECT_GT (countForBlocks (1), 0);
    EXPECT_EQ (countForBlocks (2), 0);
}
