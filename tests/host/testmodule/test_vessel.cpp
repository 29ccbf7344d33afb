// "TestVessel": reports each host callback as a log line "TV <name>: <callback> ...", so a
// test can check the order and arguments of the host's calls. Scenario keys:
//   COUNTER n          added to the frame count
//   NOTE text          kept and saved
//   DOOR a p           an AnimState
//   DELETE_AT t        deletes itself in the first post-step at or after t
//   SPAWN_AT t NAME    creates a TestVessel NAME in the first post-step at or after t
//   KILL_AT t NAME     deletes vessel NAME in the first pre-step at or after t
//   LOSE_STATE_AT t    hands the host a state record with a NaN velocity in the first post-step at or after t
// Class configuration: LogFrames (bool, default TRUE) and the Test* items logged by clbkSetClassCaps.
#include "test_vessel.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds a scripted vessel that turns what the host does to it into log lines and fault counts.
// The host gets the object from ovcInit and hands it back to ovcExit. Class configuration and
// scenario lines fill its fields, and the step callbacks act on them: the pre-step leaves its
// times for the post-step to compare, and the post-step leaves its time for the next pre-step. Lua
// scripts reach the same object through the methods that clbkGeneric installs.
HINSTANCE g_module = nullptr;

class TestVessel : public TestVesselInterface {
  public:
    TestVessel(OBJHANDLE h, int fmodel) : TestVesselInterface(h, fmodel) {
        say("constructor fmodel=%d", fmodel);
    }
    // say() calls GetName(), which still works here because the VESSEL base is destroyed only
    // after this body.
    ~TestVessel() override { say("destructor"); }

    int Counter() const override { return counter_ + frames_; }
    int TimeFaults() const override { return timeFaults_; }
    const std::string& note() const { return note_; }

    void clbkSetClassCaps(FILEHANDLE cfg) override {
        char str[64] = "absent";
        int i = -1;
        double f = -1;
        bool b = false;
        VECTOR3 v{-1, -1, -1};
        const bool hs = oapiReadItem_string(cfg, "TestString", str, sizeof str);
        const bool hi = oapiReadItem_int(cfg, "TestInt", i);
        const bool hf = oapiReadItem_float(cfg, "TestFloat", f);
        const bool hb = oapiReadItem_bool(cfg, "TestBool", b);
        const bool hv = oapiReadItem_vec(cfg, "TestVec", v);
        bool logFrames = true;
        // A missing LogFrames leaves the default in place.
        if (oapiReadItem_bool(cfg, "LogFrames", logFrames)) logFrames_ = logFrames;
        // The temporary strings behind each c_str() live until the end of this full expression, so
        // the pointers stay valid during the call.
        say("clbkSetClassCaps string=%s int=%s float=%s bool=%s vec=%s", hs ? str : "absent",
            hi ? std::to_string(i).c_str() : "absent", hf ? std::to_string(f).c_str() : "absent",
            hb ? (b ? "true" : "false") : "absent",
            hv ? (std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z)).c_str()
               : "absent");
    }

    void clbkLoadStateEx(FILEHANDLE scn, void* status) override {
        say("clbkLoadStateEx");
        char* line = nullptr;
        while (oapiReadScenario_nextline(scn, line)) {
            char name[64] = {};
            // Keys are matched by prefix only. When sscanf finds no number, the field keeps its
            // earlier value.
            if (!std::strncmp(line, "COUNTER", 7)) {
                std::sscanf(line + 7, "%d", &counter_);
            } else if (!std::strncmp(line, "NOTE", 4)) {
                // Skips exactly one blank, so further leading blanks belong to the note.
                note_ = line[4] == ' ' ? line + 5 : "";
            } else if (!std::strncmp(line, "DOOR", 4)) {
                if (!sscan_state(line + 4, door_)) say("bad DOOR line");
            } else if (!std::strncmp(line, "LOSE_STATE_AT", 13)) {
                std::sscanf(line + 13, "%lf", &loseStateAt_);
            } else if (!std::strncmp(line, "DELETE_AT", 9)) {
                std::sscanf(line + 9, "%lf", &deleteAt_);
            } else if (!std::strncmp(line, "SPAWN_AT", 8) &&
                       std::sscanf(line + 8, "%lf %63s", &spawnAt_, name) == 2) {
                spawnName_ = name;
            } else if (!std::strncmp(line, "KILL_AT", 7) &&
                       std::sscanf(line + 7, "%lf %63s", &killAt_, name) == 2) {
                killName_ = name;
            } else {
                ParseScenarioLineEx(line, status);
            }
        }
        say("end of block");
    }

    void clbkSetStateEx(const void* status) override {
        say("clbkSetStateEx");
        VESSEL2::clbkSetStateEx(status);
    }

    void clbkSaveState(FILEHANDLE scn) override {
        VESSEL2::clbkSaveState(scn);
        // Saves the sum, so a reloaded vessel, whose frames_ starts at 0, carries on: COUNTER 5
        // and 10 frames save 15.
        oapiWriteScenario_int(scn, "COUNTER", Counter());
        if (!note_.empty()) oapiWriteScenario_string(scn, "NOTE", note_.c_str());
        WriteScenario_state(scn, "DOOR", door_);
        if (deleteAt_ >= 0) oapiWriteScenario_float(scn, "DELETE_AT", deleteAt_);
        // An empty name means no spawn is pending, so one already carried out is not saved. The
        // value has the "time name" form that clbkLoadStateEx scans.
        if (!spawnName_.empty()) {
            const std::string v = std::to_string(spawnAt_) + " " + spawnName_;
            oapiWriteScenario_string(scn, "SPAWN_AT", v.c_str());
        }
        // Matches no key in clbkLoadStateEx, so on loading it goes to ParseScenarioLineEx.
        oapiWriteLine(scn, "  RAW_LINE kept");
    }

    void clbkPostCreation() override {
        say("clbkPostCreation vessels=%u", static_cast<unsigned>(oapiGetVesselCount()));
    }

    void clbkFocusChanged(bool getfocus, OBJHANDLE hNew, OBJHANDLE hOld) override {
        char n[64] = "-", o[64] = "-";
        if (hNew) oapiGetObjectName(hNew, n, sizeof n);
        if (hOld) oapiGetObjectName(hOld, o, sizeof o);
        say("clbkFocusChanged %s new=%s old=%s", getfocus ? "gained" : "lost", n, o);
    }

    void clbkPreStep(double simt, double simdt, double mjd) override {
        // The comparison is exact, with no tolerance: simdt must equal the subtraction bit for
        // bit. The first pre-step has no earlier post-step to compare with. This check and the
        // next count separately, so one pre-step can add 2.
        if (havePrev_ && simdt != simt - prevSimt_) ++timeFaults_;
        if (mjd != oapiGetSimMJD() || simt != oapiGetSimTime() || simdt != oapiGetSimStep()) ++timeFaults_;
        preSimt_ = simt;
        preSimdt_ = simdt;
        if (logFrames_) say("clbkPreStep simt=%.6f", simt);
        if (!killName_.empty() && simt >= killAt_) {
            if (OBJHANDLE h = oapiGetVesselByName(killName_.c_str())) oapiDeleteVessel(h);
            // Cleared even when no such vessel exists, so the request is tried once.
            killName_.clear();
        }
    }

    void clbkPostStep(double simt, double simdt, double mjd) override {
        if (simt != preSimt_ || simdt != preSimdt_ || mjd != oapiGetSimMJD()) ++timeFaults_;
        havePrev_ = true;
        prevSimt_ = simt;
        // Counted here, so during a pre-step Counter() does not yet include the current frame.
        ++frames_;
        door_.Move(simdt);
        if (logFrames_) say("clbkPostStep simt=%.6f", simt);
        if (!spawnName_.empty() && simt >= spawnAt_) {
            VESSELSTATUS2 st;
            // The copy keeps the name for the create call and the log line, while clearing the
            // field first makes the request fire once, whether or not creation succeeds.
            const std::string name = spawnName_;
            spawnName_.clear();
            OBJHANDLE h = oapiCreateVesselEx(name.c_str(), GetClassName(), &st);
            say("spawned %s %s", name.c_str(), h ? "ok" : "failed");
        }
        if (loseStateAt_ >= 0 && simt >= loseStateAt_) {
            // A negative time means off, so this fires once; a time of 0 fires in the first
            // post-step.
            loseStateAt_ = -1;
            VESSELSTATUS2 st;
            // Starts from the current state, so the x velocity is the only component made invalid.
            GetStatusEx(&st);
            st.rvel.x = std::nan("");
            DefSetStateEx(&st);
        }
        if (deleteAt_ >= 0 && simt >= deleteAt_) {
            deleteAt_ = -1;
            say("deleting itself");
            oapiDeleteVessel(GetHandle());
            // Shows that control returned to this object. say() reads the vessel's name, so this
            // relies on the object outliving the oapiDeleteVessel call.
            say("still running after oapiDeleteVessel");
        }
    }

    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override {
        say("key %u %s ctrl=%d shift=%d alt=%d", static_cast<unsigned>(key), down ? "down" : "up",
            KEYMOD_CONTROL(kstate) ? 1 : 0, KEYMOD_SHIFT(kstate) ? 1 : 0, KEYMOD_ALT(kstate) ? 1 : 0);
        if (key != OAPI_KEY_J) return 0;
        // Only the press is recorded, but both press and release of J return 1.
        if (down) RecordEvent("TEST", KEYMOD_CONTROL(kstate) ? "CTRL J" : "J");
        return 1;
    }

    int clbkConsumeDirectKey(char* kstate) override {
        if (KEYDOWN(kstate, OAPI_KEY_NUMPAD1)) {
            say("direct NUMPAD1 held");
            // Clears the key in the host's array, although the return value stays 0.
            RESETKEY(kstate, OAPI_KEY_NUMPAD1);
        }
        return 0;
    }

    bool clbkPlaybackEvent(double simt, double event_t, const char* type, const char* event) override {
        say("playback simt=%.3f event_t=%.3f type=%s event=%s playback=%d", simt, event_t, type, event,
            Playback() ? 1 : 0);
        return true;
    }

    int clbkGeneric(int msgid, int prm, void* context) override {
        if (msgid == 2) {
            // Needs the vessel's Lua object on top of the stack.
            installLuaMethods(static_cast<lua_State*>(context));
            return 0;
        }
        return VESSEL3::clbkGeneric(msgid, prm, context);
    }

  private:
    // The format attribute counts the implicit this as argument 1, hence 2 and 3. Text beyond 511
    // characters is cut off.
    void say(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        char buf[512];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        oapiWriteLogV("TV %s: %s", GetName(), buf);
    }

    // Gives the vessel behind the first Lua argument, or null, in which case the callers return no
    // values. The userdata block holds a VESSEL pointer, and the class name must match before the
    // downcast.
    static TestVessel* self(lua_State* L) {
        if (lua_type(L, 1) != LUA_TUSERDATA) return nullptr;
        VESSEL* v = *static_cast<VESSEL**>(lua_touserdata(L, 1));
        if (!v || !oapiIsVessel(v->GetHandle()) || std::strcmp(v->GetClassName(), "TestVessel") != 0)
            return nullptr;
        return static_cast<TestVessel*>(v);
    }
    static int l_counter(lua_State* L) {
        TestVessel* v = self(L);
        if (!v) return 0;
        lua_pushinteger(L, v->Counter());
        return 1;
    }
    static int l_note(lua_State* L) {
        TestVessel* v = self(L);
        if (!v) return 0;
        lua_pushstring(L, v->note().c_str());
        return 1;
    }

    static void installLuaMethods(lua_State* L) {
        static const luaL_Reg methods[] = {{"counter", l_counter}, {"note", l_note}, {nullptr, nullptr}};
        // True only the first time in a Lua state, but the metatable is pushed either way, so the
        // last line works for every later vessel too.
        if (luaL_newmetatable(L, "TestVessel.vtable")) {
            luaL_openlib(L, "TestVessel.method", methods, 0);  // the library table
            luaL_newmetatable(L, "TestVessel.base");
            lua_pushstring(L, "__index");
            // A method is looked up in the library table first, then here. The host must already
            // have registered VESSEL.vtable, or this pushes nil and there is no fallback.
            luaL_getmetatable(L, "VESSEL.vtable");
            lua_settable(L, -3);
            lua_setmetatable(L, -2);  // library falls back on the host's vessel class
            lua_setfield(L, -2, "__index");
        }
        lua_setmetatable(L, -2);  // the object on top of the stack gets TestVessel.vtable
    }

    int counter_ = 0;
    int frames_ = 0;
    int timeFaults_ = 0;
    bool logFrames_ = true;
    bool havePrev_ = false;
    // Post-step time of the last frame, then the pre-step's time and step of the current one.
    double prevSimt_ = 0, preSimt_ = 0, preSimdt_ = 0;
    std::string note_;
    AnimState door_;
    double deleteAt_ = -1;
    double loseStateAt_ = -1;
    double spawnAt_ = 0;
    std::string spawnName_;
    double killAt_ = 0;
    std::string killName_;
};

}  // namespace

DLLCLBK void InitModule(HINSTANCE hModule) {
    g_module = hModule;
    oapiWriteLog("OrvexTestModule: InitModule");
}

DLLCLBK void ExitModule(HINSTANCE hModule) {
    oapiWriteLogV("OrvexTestModule: ExitModule same-handle=%d", hModule == g_module ? 1 : 0);
    g_module = nullptr;
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    char name[64] = {};
    oapiGetObjectName(hVessel, name, sizeof name);
    oapiWriteLogV("OrvexTestModule: ovcInit %s", name);
    return new TestVessel(hVessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    oapiWriteLogV("OrvexTestModule: ovcExit %s", vessel ? vessel->GetName() : "(null)");
    // The cast back to the type ovcInit created must match it. The name is logged first because
    // the object is gone afterwards; deleting null does nothing.
    delete static_cast<TestVessel*>(vessel);
}
