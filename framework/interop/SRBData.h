// The solid rocket booster as both the orbiter (which flies the boosters as its own thrusters while
// they are attached) and the separated booster vessel draw it: thrust, specific impulse, exhaust
// flame and particle streams. One definition, so the booster looks and pushes the same on either
// side of the separation. Each side registers the textures itself and passes them in.
#pragma once

#include <orvex/cockpit.h>

#include <array>
#include <cstddef>

namespace srb {

inline constexpr double kMaxThrust_N = 14679131.3;     //!< [N] standard booster, vacuum
inline constexpr double kFWCMaxThrust_N = 14808129.8;  //!< [N] filament-wound-case booster, vacuum
inline constexpr double kIspVacuum_m_s = 2638.89;
inline constexpr double kIspSeaLevel_m_s = 2368.79;  //!< at the host's reference pressure, 101400 Pa

//! The exhaust flame on the booster's thruster, with the host's texture kExhaustTexture.
inline constexpr double kExhaustLength_m = 16.0;
inline constexpr double kExhaustWidth_m = 2.0;
inline constexpr const char* kExhaustTexture = "Exhaust2";
inline constexpr const char* kExhaustParticleTexture = "Orvex\\SRB_exhaust";
inline constexpr const char* kContrailParticleTexture = "Orvex\\SRB_contrail";

//! A stream that lights itself (emissive), at full level and in any atmosphere.
inline PARTICLESTREAMSPEC EmissiveStream(double srcsize_m, double srcrate_Hz, double v0_m_s, double srcspread,
                                         double lifetime_s, double growthrate_m_s, double atmslowdown,
                                         SURFHANDLE tex) {
    using PS = PARTICLESTREAMSPEC;
    PS s;
    s.srcsize = srcsize_m;
    s.srcrate = srcrate_Hz;
    s.v0 = v0_m_s;
    s.srcspread = srcspread;
    s.lifetime = lifetime_s;
    s.growthrate = growthrate_m_s;
    s.atmslowdown = atmslowdown;
    s.ltype = PS::EMISSIVE;
    s.levelmap = PS::LVL_FLAT;
    s.lmin = s.lmax = 1;
    s.atmsmap = PS::ATM_FLAT;
    s.amin = s.amax = 1;
    s.tex = tex;
    return s;
}

//! The bright exhaust plume at the nozzle (texture: kExhaustParticleTexture).
inline PARTICLESTREAMSPEC ExhaustStream(SURFHANDLE tex) {
    return EmissiveStream(4, 5000, 100, 0, 1, 15, 0, tex);
}

//! The separated booster's separation motors (texture: kContrailParticleTexture).
inline PARTICLESTREAMSPEC SeparationMotorStream(SURFHANDLE tex) {
    return EmissiveStream(2.4, 5000, 45, 0.1, 0.2, 30, 3, tex);
}

//! The smoke column behind the booster, lit by the sun and thinning with altitude.
inline PARTICLESTREAMSPEC ContrailStream(SURFHANDLE tex) {
    using PS = PARTICLESTREAMSPEC;
    PS s = EmissiveStream(19, 20, 150, 0.4, 10, 10, 1.5, tex);
    s.ltype = PS::DIFFUSE;
    s.levelmap = PS::LVL_PSQRT;
    s.lmin = 0;
    s.lmax = 0.5;
    s.atmsmap = PS::ATM_PLOG;
    s.amin = 1e-6;
    s.amax = 0.1;
    return s;
}

//! The three thin trails (host default texture), from the thickest; i < kTrailCount.
inline constexpr std::size_t kTrailCount = 3;

inline PARTICLESTREAMSPEC TrailStream(std::size_t i) {
    constexpr std::array<double, kTrailCount> size_m{0.1, 0.05, 0.01};
    constexpr std::array<double, kTrailCount> rate_Hz{5, 11, 49};
    constexpr std::array<double, kTrailCount> life_s{4, 3, 3};
    return EmissiveStream(size_m[i], rate_Hz[i], 50, 0.2, life_s[i], 0, 0.1, nullptr);
}

}  // namespace srb
