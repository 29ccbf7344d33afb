/*
 * Turns a process number into a pointer to the member function that runs it. The functions are
 * virtual, so a call through the pointer still reaches the derived class. A number outside 1..26
 * yields nullptr, which must be tested before calling.
 */
#include "mps/SSMEControllerSW.h"

#include <array>

namespace mps {

SSMEControllerSW::ProcessEntry SSMEControllerSW::Entry(int process) {
    // Position is the mapping: process 14 is read from index 13.
    static constexpr std::array<ProcessEntry, PROCESSES> kEntries = {
        &SSMEControllerSW::Process01, &SSMEControllerSW::Process02, &SSMEControllerSW::Process03,
        &SSMEControllerSW::Process04, &SSMEControllerSW::Process05, &SSMEControllerSW::Process06,
        &SSMEControllerSW::Process07, &SSMEControllerSW::Process08, &SSMEControllerSW::Process09,
        &SSMEControllerSW::Process10, &SSMEControllerSW::Process11, &SSMEControllerSW::Process12,
        &SSMEControllerSW::Process13, &SSMEControllerSW::Process14, &SSMEControllerSW::Process15,
        &SSMEControllerSW::Process16, &SSMEControllerSW::Process17, &SSMEControllerSW::Process18,
        &SSMEControllerSW::Process19, &SSMEControllerSW::Process20, &SSMEControllerSW::Process21,
        &SSMEControllerSW::Process22, &SSMEControllerSW::Process23, &SSMEControllerSW::Process24,
        &SSMEControllerSW::Process25, &SSMEControllerSW::Process26};
    if (process < 1 || process > PROCESSES) return nullptr;
    return kEntries[static_cast<std::size_t>(process - 1)];
}

}  // namespace mps
