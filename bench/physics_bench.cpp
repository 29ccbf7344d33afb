// Host cost per frame for 1, 10 and 100 free vessels, each with a main engine, four RCS jets,
// a propellant tank, two airfoils and a drag element, flying through thin air at 120 km.
#include <benchmark/benchmark.h>
#include <orvex/host.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/host.h"
#include "core/module_loader.h"
#include "physics/earth.h"
#include "physics/world.h"
#include "testing/test_host.h"

namespace {

namespace earth = orvex::host::physics::earth;

// At 0.1 rad and Mach 10 this gives cl = 0.628 / 2 = 0.314, cm = -0.01 and cd = 0.021.
void liftCurve(VESSEL*, double aoa, double M, double, void*, double* cl, double* cm, double* cd) {
    *cl = 2 * PI * aoa / (1 + 0.1 * M);
    *cm = -0.1 * aoa;
    *cd = 0.02 + 0.1 * aoa * aoa;
}

class BenchCraft : public VESSEL2 {
  public:
    BenchCraft(OBJHANDLE h, int f) : VESSEL2(h, f) {}
    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(5000);
        SetSize(5);
        SetPMI(_V(4, 4, 2));
        PROPELLANT_HANDLE tank = CreatePropellantResource(1e6);
        THRUSTER_HANDLE main = CreateThruster(_V(0, 0, -4), _V(0, 0, 1), 1e3, tank, 3000, 2500);
        CreateThrusterGroup(&main, 1, THGROUP_MAIN);
        THRUSTER_HANDLE rcs[4];
        // Jet 0 sits at (1, 0, -3) and pushes along -y, jet 1 at (1, 0, 3) along +y: their forces
        // cancel and leave a turning couple.
        for (int i = 0; i < 4; ++i)
            rcs[i] = CreateThruster(_V(i < 2 ? 1 : -1, 0, i % 2 ? 3 : -3), _V(0, i % 2 ? 1 : -1, 0), 10, tank,
                                    2800);
        CreateThrusterGroup(rcs, 2, THGROUP_ATT_PITCHUP);
        CreateThrusterGroup(rcs + 2, 2, THGROUP_ATT_PITCHDOWN);
        CreateAirfoil3(LIFT_VERTICAL, _V(0, 0, 0), liftCurve, nullptr, 3, 20, 2);
        CreateAirfoil3(LIFT_HORIZONTAL, _V(0, 0, -3), liftCurve, nullptr, 2, 5, 1.5);
        // The drag element keeps the address of gear_ and reads the level through it, so gear_
        // must be a member that lives as long as the vessel.
        CreateVariableDragElement(&gear_, 2.0, _V(0, -1, 0));
        // Engines burn throughout the run, so thrust and propellant flow are part of the cost. 10
        // N at 3000 m/s and two jets of 5 N at 2800 m/s use about 0.007 kg/s, which hardly touches
        // the 1e6 kg tank.
        SetThrusterGroupLevel(THGROUP_MAIN, 0.01);
        SetThrusterGroupLevel(THGROUP_ATT_PITCHUP, 0.5);
    }

  private:
    double gear_ = 1.0;
};

std::string scenario(int n) {
    std::ostringstream s;
    s << "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\nBEGIN_VESSELS\n";
    // Each vessel gets the circular speed for its radius, at right angles to its position. Steps
    // of 0.001 rad set neighbours about 6.5 km apart.
    const double r = earth::kRadius + 120e3, v = std::sqrt(earth::kMu / r);
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.001;
        // 17 significant digits carry a double through text unchanged.
        s.precision(17);
        s << "B" << i << ":BenchCraft\n  STATUS Orbiting Earth\n  RPOS " << r * std::cos(a) << " 0 "
          << r * std::sin(a) << "\n  RVEL " << -v * std::sin(a) << " 0 " << v * std::cos(a)
          << "\n  AROT 0 0 0\n  VROT 0 0 0\nEND\n";
    }
    s << "END_VESSELS\n";
    return s.str();
}

void setUp(orvex::testing::TestHost& t, int n) {
    orvex::host::ModuleExports m;
    // ovcExit deletes what ovcInit allocated. The module is registered before the class that names
    // it, and both before the scenario that uses the class.
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new BenchCraft(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    t.host().registerLinkedModule("OrvexBenchCraft", m);
    t.addClass("BenchCraft", "Module = OrvexBenchCraft\n");
    if (!t.load(scenario(n))) std::abort();
}

//! A whole host frame: every vessel's pre- and post-step (empty here) and the physics.
void BM_HostFrame(benchmark::State& state) {
    orvex::testing::TestHost t;
    setUp(t, static_cast<int>(state.range(0)));
    for (auto _ : state) t.step();
}

//! The physics alone: one World::integrate of a 0.02 s frame.
void BM_PhysicsIntegrate(benchmark::State& state) {
    orvex::testing::TestHost t;
    setUp(t, static_cast<int>(state.range(0)));
    double simt = 0;
    for (auto _ : state) {
        // The loop keeps its own time because it calls integrate directly and not through
        // t.step().
        simt += 0.02;
        t.host().world().integrate(simt, 0.02);
    }
}

BENCHMARK(BM_HostFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsIntegrate)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
