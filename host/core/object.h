// Base of every host object a module sees as an OBJHANDLE (vessels, celestial bodies).
//
// OBJHANDLE is a pointer to this base, so a handle converts to the host's record by a
// checked static_cast (HostVessel::fromHandle), never by offset arithmetic.
#pragma once

#include <string>

struct OrvexObject {
    enum class Kind { Vessel, Body, Base };

    OrvexObject(Kind k, std::string objectName) : kind(k), name(std::move(objectName)) {}
    virtual ~OrvexObject() = default;

    OrvexObject(const OrvexObject&) = delete;
    OrvexObject& operator=(const OrvexObject&) = delete;

    const Kind kind;
    std::string name;
};
