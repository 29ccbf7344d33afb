/*
 * Runs the simulation: a Host owns the vessels, the modules that implement them, the script
 * interpreter, the physics world and the cockpit, and moves them forward in whole ticks. step
 * advances the clock, hands out playback events, keys and pre-step calls, integrates the world,
 * makes the post-step calls and then removes vessels marked for deletion. makeVessel and
 * destroyVessel keep the vessel list, world, cockpit and roster stamp in agreement. Module code
 * can call back into the host at many points, so inFrame_ and callbackDepth_ decide whether a
 * deletion happens at once or waits.
 */
#include "core/host.h"

#include <orvex/scenario_numbers.h>
#include <orvex/vessel.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "cockpit/cockpit_host.h"
#include "core/files.h"
#include "core/lua_host.h"
#include "core/output_file.h"
#include "core/plain_vessel.h"
#include "physics/world.h"

namespace orvex::host {

namespace fs = std::filesystem;

namespace {
// Live hosts, newest last; the newest is the one the oapi functions act on.
std::vector<Host*>& liveHosts() {
    static std::vector<Host*> hosts;
    return hosts;
}

// The newest live host, kept beside the list: every oapi call asks for it.
Host* currentHost = nullptr;
// Stamp for lookups cached elsewhere: it changes when the set of hosts or vessels, or a vessel's
// interface, changes, so a result kept with an older stamp has to be looked up again.
unsigned long long roster = 1;

void bumpRoster() {
    // Skipping 0 keeps it free for "nothing looked up yet".
    if (++roster == 0) ++roster;
}

void updateCurrentHost() {
    currentHost = liveHosts().empty() ? nullptr : liveHosts().back();
    bumpRoster();
}
}  // namespace

unsigned long long Host::rosterStamp() {
    return roster;
}

void Host::noteRosterChange() {
    bumpRoster();
}

// ---------------------------------------------------------------------------------------------
// HostVessel

HostVessel::HostVessel(Host& owner, std::string vesselName, std::string vesselClass)
    : OrvexObject(Kind::Vessel, std::move(vesselName)), host(owner), className(std::move(vesselClass)) {}

HostVessel::~HostVessel() = default;

// Only the newest live host is asked, so a handle that belongs to an older host gives null.
HostVessel* HostVessel::fromHandle(OBJHANDLE h) {
    Host* host = Host::current();
    return host ? host->vesselByHandle(h) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Host: construction

Host::Host(HostOptions options)
    : options_(std::move(options)), rng_(options_.seed), randomSeed_(options_.seed) {
    if (options_.dataRoot.empty()) options_.dataRoot = defaultDataRoot();
    if (options_.moduleDir.empty()) options_.moduleDir = defaultModuleDir();
    // A scenario's load alone writes over a thousand lines: room for them up front spares the
    // regrowth, which would move every line kept so far each time.
    logLines_.reserve(kLogLinesReserved);
    liveHosts().push_back(this);
    updateCurrentHost();
    setFrameLength(options_.frameLength_s);
    std::error_code ec;
    fs::create_directories(options_.runDir, ec);
    if (!options_.logFile.empty()) {
        logFd_ = openNewFile(options_.runDir / options_.logFile);
        if (logFd_ < 0) std::cerr << "orvex: cannot write the host log in " << options_.runDir << "\n";
    }
    // The interpreter comes first so the other parts can register script functions when they start.
    lua_ = std::make_unique<LuaHost>(*this);
    world_ = std::make_unique<physics::World>(*this);
    cockpit_ = std::make_unique<cockpit::CockpitHost>(*this);
}

Host::~Host() {
    // Module code run from here (ovcExit, ExitModule) must reach this host.
    auto& hosts = liveHosts();
    // Moving this host to the end makes it current even if a newer one is alive, and lets the
    // pop_back below remove exactly this entry.
    hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    hosts.push_back(this);
    updateCurrentHost();
    shuttingDown_ = true;
    {
        const LogBatch batch(*this);
        shutDown();
    }
    if (logFd_ >= 0) ::close(logFd_);
    hosts.pop_back();
    updateCurrentHost();
}

void Host::shutDown() {
    // Vessels go first, newest to oldest, while their modules, the world and the cockpit still
    // exist, as destroyVessel calls into each of them. Modules then shut down in the reverse of
    // the order in which they were first initialised.
    focus_ = nullptr;
    while (!vessels_.empty()) destroyVessel(vessels_.back());
    for (auto it = moduleInitOrder_.rbegin(); it != moduleInitOrder_.rend(); ++it) (*it)->shutdown();
    cockpit_.reset();
    world_.reset();
    // Script objects may carry a module's metatables: close the interpreter before the modules go.
    lua_.reset();
    modules_.clear();
}

Host* Host::current() {
    return currentHost;
}

fs::path Host::defaultDataRoot() {
    if (const char* env = std::getenv("ORVEX_DATA_ROOT"); env && *env) return env;
#ifdef ORVEX_DATA_DIR
    return ORVEX_DATA_DIR;
#else
    return "data";
#endif
}

fs::path Host::defaultModuleDir() {
    if (const char* env = std::getenv("ORVEX_MODULE_DIR"); env && *env) return env;
#ifdef ORVEX_MODULE_DIR
    return ORVEX_MODULE_DIR;
#else
    return "modules";
#endif
}

// ---------------------------------------------------------------------------------------------
// Log

void Host::log(std::string line) {
    if (logFd_ >= 0) {
        logPending_ += line;
        logPending_ += '\n';
        // Outside a batch a line reaches the file at once. Inside one, lines gather until
        // kLogLinesPerWrite are waiting; the counter moves only in a batch, as the || stops before
        // it otherwise.
        if (logBatchDepth_ == 0 || ++logPendingLines_ >= kLogLinesPerWrite) flushLog();
    }
    if (options_.echoLog) std::cerr << line << '\n';
    logLines_.push_back(std::move(line));
}

void Host::flushLog() {
    if (logFd_ >= 0 && !logPending_.empty()) writeAll(logFd_, logPending_);
    logPending_.clear();
    logPendingLines_ = 0;
}

void Host::flushLogsOnCrash() noexcept {
    for (Host* h : liveHosts())
        if (h->logFd_ >= 0) writeAll(h->logFd_, h->logPending_);
}

void Host::warn(const std::string& line) {
    log(line);
    warnings_.push_back(line);
    if (options_.onWarning) options_.onWarning(line);
}

void Host::failRun(const std::string& logLine) {
    log(logLine);
    if (runFailure_.empty()) runFailure_ = logLine;
}

// ---------------------------------------------------------------------------------------------
// Files

std::optional<fs::path> Host::resolveRead(const std::string& path, bool logMissing) {
    std::string why;
    auto rel = normaliseRootPath(path, &why);
    if (!rel) {
        log("(Host) Refused path \"" + path + "\": " + why);
        return std::nullopt;
    }
    if (auto p = findIgnoringCase(options_.runDir, *rel, &listings_)) return p;
    if (auto p = findIgnoringCase(options_.dataRoot, *rel, &listings_)) return p;
    if (logMissing) log("(Host) File not found: \"" + path + "\"");
    return std::nullopt;
}

std::optional<fs::path> Host::resolveWrite(const std::string& path) {
    std::string why;
    auto rel = normaliseRootPath(path, &why);
    if (!rel) {
        log("(Host) Refused path \"" + path + "\": " + why);
        return std::nullopt;
    }
    fs::path target = options_.runDir / *rel;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        log("(Host) Cannot create the directory for \"" + path + "\": " + ec.message());
        return std::nullopt;
    }
    return target;
}

// ---------------------------------------------------------------------------------------------
// Time

void Host::setFrameLength(double seconds) {
    // Written as !(seconds > 0.0) so that NaN is refused as well; the accepted range is above 0 up
    // to and including 10 s.
    if (!(seconds > 0.0) || !std::isfinite(seconds) || seconds > 10.0) {
        log("(Host) Frame length " + FormatScenarioNumber(seconds) + " s refused; keeping " +
            FormatScenarioNumber(ticksToSeconds(frameTicks_)) + " s");
        return;
    }
    frameTicks_ = std::max<std::int64_t>(1, std::llround(seconds * kTicksPerSecond));
}

double Host::simDT() const {
    // Before the first frame there is no previous time to subtract, so this gives the length the
    // next frame will have, computed as step does it.
    if (frames_ == 0) return ticksToSeconds(std::max<std::int64_t>(1, std::llround(frameTicks_ * warp_)));
    return simT() - ticksToSeconds(prevTicks_);
}

void Host::setTimeAcceleration(double warp) {
    if (!(warp > 0.0) || !std::isfinite(warp) || warp > 100000.0) {
        log("(Host) Time acceleration " + FormatScenarioNumber(warp) + " refused");
        return;
    }
    warp_ = warp;
}

void Host::setRandomState(std::uint32_t seed, std::uint64_t draws) {
    rng_.seed(seed);
    randomSeed_ = seed;
    randomDraws_ = 0;
    // Drawn as oapiRand draws, whatever number of engine values a draw takes.
    while (randomDraws_ < draws) rand01();
}

void Host::step() {
    const LogBatch batch(*this);
    // Ticks are whole numbers, so the time adds up without rounding drift. A 2 s frame at warp 10
    // moves the clock by 20 s, and a tiny warp still moves it by one tick.
    const std::int64_t dticks =
        std::max<std::int64_t>(1, std::llround(static_cast<double>(frameTicks_) * warp_));
    prevTicks_ = ticks_;
    ticks_ += dticks;
    // The clock is now ahead of the vessel states. The flag stays up through the playback, key and
    // pre-step calls and drops just before the world integrates.
    statesBehind_ = true;
    ++frames_;
    const double simt = simT();
    const double simdt = simt - ticksToSeconds(prevTicks_);
    const double mjdNow = mjd();

    inFrame_ = true;
    deliverPlayback(simt);
    if (focus_ && focus_->clbk && !focus_->deletePending) {
        char kstate[256];
        std::memcpy(kstate, keystate_, sizeof kstate);
        CallbackScope scope(callbackDepth_);
        focus_->clbk->clbkConsumeDirectKey(kstate);
    }
    // A copy, as a callback may make a vessel; it takes the kept buffer (a nested frame gets its own).
    std::vector<HostVessel*> list = std::move(frameVessels_);
    list.assign(vessels_.begin(), vessels_.end());
    for (HostVessel* v : list) {
        // A vessel deleted by an earlier callback in this frame is still in the list but only
        // marked, so it is skipped here and after integration. One created by a pre-step call is
        // not in the list and gets its first step calls in the next frame.
        if (v->deletePending || !v->clbk) continue;
        CallbackScope scope(callbackDepth_);
        v->clbk->clbkPreStep(simt, simdt, mjdNow);
    }
    statesBehind_ = false;
    world_->integrate(simt, simdt);
    for (HostVessel* v : list) {
        if (v->deletePending || !v->clbk) continue;
        CallbackScope scope(callbackDepth_);
        v->clbk->clbkPostStep(simt, simdt, mjdNow);
    }
    list.clear();
    frameVessels_ = std::move(list);
    cockpit_->afterPostStep(simt);
    inFrame_ = false;
    processDeletions();
}

void Host::runFor(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    // The target is fixed in ticks and the last frame is not shortened: with 1 s frames at warp 1,
    // a run of 2.5 s takes three frames and ends 3 s later.
    const std::int64_t target = ticks_ + std::llround(seconds * kTicksPerSecond);
    while (ticks_ < target) step();
}

// ---------------------------------------------------------------------------------------------
// Vessels

HostVessel* Host::vesselByName(const std::string& name) const {
    for (HostVessel* v : vessels_)
        if (iequals(v->name, name)) return v;
    return nullptr;
}

HostVessel* Host::vesselByIndex(std::size_t index) const {
    return index < vessels_.size() ? vessels_[index] : nullptr;
}

// Compares addresses without reading through h, so a handle whose vessel is gone can still be
// asked about. The cast to OrvexObject comes first because the address compared is that of the
// base part, which may differ from that of the whole object.
bool Host::isLiveVessel(const void* h) const {
    if (!h) return false;
    for (HostVessel* v : vessels_)
        if (static_cast<const void*>(static_cast<OrvexObject*>(v)) == h) return true;
    return false;
}

HostVessel* Host::vesselByHandle(OBJHANDLE h) const {
    return isLiveVessel(h) ? static_cast<HostVessel*>(h) : nullptr;
}

void Host::registerObject(OrvexObject* object) {
    if (object && std::find(objects_.begin(), objects_.end(), object) == objects_.end())
        objects_.push_back(object);
}

void Host::unregisterObject(OrvexObject* object) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

OrvexObject* Host::objectByName(const std::string& name) const {
    if (HostVessel* v = vesselByName(name)) return v;
    for (OrvexObject* o : objects_)
        if (iequals(o->name, name)) return o;
    return nullptr;
}

bool Host::isLiveObject(const void* h) const {
    if (isLiveVessel(h)) return true;
    for (OrvexObject* o : objects_)
        if (static_cast<const void*>(o) == h) return true;
    return false;
}

void Host::registerLinkedModule(const std::string& name, const ModuleExports& exports) {
    if (findModule(name)) {
        log("(Host) Module \"" + name + "\" is already known");
        return;
    }
    modules_.push_back(std::make_unique<Module>(name, exports));
}

Module* Host::findModule(const std::string& name) const {
    for (const auto& m : modules_)
        if (m->name() == name) return m.get();
    return nullptr;
}

Module* Host::moduleFor(const std::string& moduleName, std::string& error) {
    if (Module* m = findModule(moduleName)) return m;
    // A module loads once and then stays until shutDown, so later vessels that name it share it. A
    // failed load is not remembered and is tried again on the next request.
    Module* m = Module::load(moduleName, options_.moduleDir, error);
    if (!m) return nullptr;
    modules_.emplace_back(m);
    log("(Host) Loaded module " + moduleName + " from " + m->path().string());
    return m;
}

bool Host::loadClassConfig(HostVessel& vessel) {
    const std::string rel = "Config/Vessels/" + vessel.className + ".cfg";
    auto path = resolveRead(rel);
    if (!path) return false;
    auto cfg = std::make_unique<OrvexFile>();
    cfg->use = OrvexFile::Use::Config;
    cfg->name = rel;
    if (!readLines(*path, cfg->lines)) return false;
    vessel.classConfig = std::move(cfg);
    return true;
}

// Builds a vessel in stages: checks and class configuration, module lookup, listing and attaching,
// ovcInit, then class set-up and state. Until the listing, the unique_ptr cleans up after a
// failure; from there on the failure branch undoes the steps by hand. The state comes from block
// when there is one, otherwise from status, and with neither no state is applied. clbkPostCreation
// is left to the caller.
HostVessel* Host::makeVessel(const std::string& name, const std::string& className, const VesselBlock* block,
                             const VESSELSTATUS2* status) {
    const std::string what = "vessel \"" + name + "\" of class \"" + className + "\"";
    if (name.empty() || className.empty()) {
        scenarioError("(Host) Cannot create a vessel without a name and a class");
        return nullptr;
    }
    if (vesselByName(name)) {
        scenarioError("(Host) Cannot create " + what + ": the name is taken");
        return nullptr;
    }
    auto record = std::make_unique<HostVessel>(*this, name, className);
    if (!loadClassConfig(*record)) {
        scenarioError("(Host) Cannot create " + what + ": unknown vessel class (no Config/Vessels/" +
                      className + ".cfg)");
        return nullptr;
    }
    Module* module = nullptr;
    // A class without a Module item, or with an empty one, is no error: the vessel becomes a
    // PlainVessel.
    if (auto moduleName = configItem(record->classConfig->lines, "Module");
        moduleName && !moduleName->empty()) {
        std::string error;
        module = moduleFor(*moduleName, error);
        if (!module) {
            scenarioError("(Host) Cannot create " + what + ": " + error);
            return nullptr;
        }
    }
    HostVessel* hv = record.release();
    hv->module = module;
    // Listed and attached before ovcInit, because the module's code may already use the handle
    // there, and vesselByHandle accepts listed vessels only.
    vessels_.push_back(hv);
    noteRosterChange();
    world_->attachVessel(*hv);
    cockpit_->attachVessel(*hv);

    VESSEL* iface = nullptr;
    {
        CallbackScope scope(callbackDepth_);
        if (module) {
            if (!module->initialised()) {
                module->ensureInitialised();
                moduleInitOrder_.push_back(module);
            }
            iface = module->exports().ovcInit(hv, hv->flightModel);
        } else {
            iface = new PlainVessel(hv);
        }
    }
    // The interface must sit on the handle handed to ovcInit; otherwise callbacks for hv would act
    // on some other vessel.
    if (!iface || iface->hostVessel() != hv) {
        scenarioError("(Host) Cannot create " + what + ": " +
                      (iface ? "ovcInit returned a vessel of another handle" : "ovcInit returned no vessel"));
        // An object built on another vessel's handle is that vessel's business: leave it alone.
        if (iface && module && !isLiveVessel(iface->hostVessel())) module->exports().ovcExit(iface);
        cockpit_->detachVessel(*hv);
        world_->detachVessel(*hv);
        vessels_.erase(std::find(vessels_.begin(), vessels_.end(), hv));
        noteRosterChange();
        if (focus_ == hv) focus_ = nullptr;
        delete hv;
        return nullptr;
    }
    if (module) ++module->liveVessels;
    hv->iface = iface;
    noteRosterChange();
    // clbk and clbk3 stay null for an interface that does not derive from VESSEL2 or VESSEL3,
    // which is why callers test them before a callback.
    hv->clbk = dynamic_cast<VESSEL2*>(iface);
    hv->clbk3 = dynamic_cast<VESSEL3*>(iface);

    CallbackScope scope(callbackDepth_);
    if (hv->clbk) hv->clbk->clbkSetClassCaps(hv->classConfig.get());
    if (block) {
        OrvexFile scn;
        scn.use = OrvexFile::Use::ScenarioRead;
        scn.name = hv->name;
        scn.lines = block->lines;
        VESSELSTATUS2 st;
        if (hv->clbk) {
            hv->clbk->clbkLoadStateEx(&scn, &st);
        } else {
            for (auto& line : scn.lines) iface->ParseScenarioLineEx(line.data(), &st);
        }
        world_->applyDefaultState(*hv, st);
    } else if (status) {
        if (hv->clbk)
            hv->clbk->clbkSetStateEx(status);
        else
            world_->applyDefaultState(*hv, *status);
    }
    return hv;
}

HostVessel* Host::createVessel(const std::string& name, const std::string& className,
                               const VESSELSTATUS2& status) {
    HostVessel* hv = makeVessel(name, className, nullptr, &status);
    if (!hv) return nullptr;
    // The flag keeps clbkPostCreation to one call per vessel; it is set before the call, so that
    // code reached from the callback already sees it set.
    if (hv->clbk && !hv->postCreated) {
        hv->postCreated = true;
        CallbackScope scope(callbackDepth_);
        hv->clbk->clbkPostCreation();
    }
    hv->postCreated = true;
    if (!focus_) setFocus(hv);
    if (!inFrame_ && callbackDepth_ == 0) processDeletions();
    return hv->deletePending ? nullptr : hv;
}

bool Host::deleteVessel(HostVessel& vessel) {
    if (vessel.deletePending) return true;
    // Module code may be on the call stack with pointers to the vessel, so it is only marked here
    // and processDeletions removes it later.
    if (inFrame_ || callbackDepth_ > 0) {
        vessel.deletePending = true;
        return true;
    }
    destroyVessel(&vessel);
    return true;
}

void Host::processDeletions() {
    // The index stays put after a removal because the next vessel slides into the freed slot.
    for (std::size_t i = 0; i < vessels_.size();) {
        if (vessels_[i]->deletePending) {
            destroyVessel(vessels_[i]);
        } else {
            ++i;
        }
    }
}

void Host::destroyVessel(HostVessel* hv) {
    auto it = std::find(vessels_.begin(), vessels_.end(), hv);
    if (it == vessels_.end()) return;
    hv->deletePending = true;
    // Raised here and again after the erase, so that lookups cached before the callbacks and those
    // cached during them both go stale.
    noteRosterChange();
    if (focus_ == hv && !shuttingDown_) {
        HostVessel* next = nullptr;
        for (HostVessel* v : vessels_)
            if (v->focusable()) {
                next = v;
                break;
            }
        if (next) {
            setFocus(next);
        } else {
            focus_ = nullptr;
        }
    }
    if (hv->iface) {
        CallbackScope scope(callbackDepth_);
        // The object goes back to the module that made it; only a PlainVessel, made with new in
        // makeVessel, is deleted here.
        if (hv->module) {
            hv->module->exports().ovcExit(hv->iface);
            --hv->module->liveVessels;
        } else {
            delete hv->iface;
        }
    }
    hv->iface = nullptr;
    hv->clbk = nullptr;
    hv->clbk3 = nullptr;
    cockpit_->detachVessel(*hv);
    world_->detachVessel(*hv);
    // Searched for again, since the focus and ovcExit calls may have changed vessels_ and made the
    // first iterator invalid.
    vessels_.erase(std::find(vessels_.begin(), vessels_.end(), hv));
    noteRosterChange();
    delete hv;
}

// Returns the vessel that had the focus, also when the request is refused because vessel is not
// focusable or already has it. Null is accepted and takes the focus away. focus_ changes before
// the callbacks, so both vessels see the new state, and the losing one is told first.
HostVessel* Host::setFocus(HostVessel* vessel) {
    HostVessel* old = focus_;
    if (vessel == old || (vessel && !vessel->focusable())) return old;
    focus_ = vessel;
    CallbackScope scope(callbackDepth_);
    OBJHANDLE hNew = vessel ? vessel->handle() : nullptr;
    OBJHANDLE hOld = old ? old->handle() : nullptr;
    if (old && old->clbk) old->clbk->clbkFocusChanged(false, hNew, hOld);
    if (vessel && vessel->clbk) vessel->clbk->clbkFocusChanged(true, hNew, hOld);
    return old;
}

// ---------------------------------------------------------------------------------------------
// Keyboard

int Host::keyEvent(DWORD key, bool down) {
    // The high bit marks a key as down, as in a Windows key state table, and the mask keeps the
    // index within 256 entries. The table is updated even when no vessel is there to take the key.
    keystate_[key & 0xFF] = down ? static_cast<char>(0x80) : 0;
    if (!focus_ || !focus_->clbk || focus_->deletePending) return 0;
    int taken = 0;
    {
        CallbackScope scope(callbackDepth_);
        taken = focus_->clbk->clbkConsumeBufferedKey(key, down, keystate_);
    }
    // A key handler may delete a vessel; between frames that takes effect once it returns.
    if (!inFrame_ && callbackDepth_ == 0) processDeletions();
    return taken;
}

int Host::pressKey(DWORD key, const std::vector<DWORD>& modifiers) {
    // Modifiers are only set in the table and send no events of their own. They end up released
    // afterwards, even if one was held before, and the result is that of the key-down event.
    for (DWORD m : modifiers) keystate_[m & 0xFF] = static_cast<char>(0x80);
    const int taken = keyEvent(key, true);
    keyEvent(key, false);
    for (DWORD m : modifiers) keystate_[m & 0xFF] = 0;
    return taken;
}

// ---------------------------------------------------------------------------------------------
// Recorded events and playback

void Host::recordEvent(HostVessel& vessel, const char* type, const char* event) {
    recorded_.push_back(PlaybackEvent{simT(), vessel.name, type ? type : "", event ? event : ""});
}

bool Host::writeRecordedEvents(const std::string& rootRelativePath) {
    auto path = resolveWrite(rootRelativePath);
    if (!path) return false;
    std::string text;
    for (const PlaybackEvent& e : recorded_) {
        char t[64];
        std::snprintf(t, sizeof t, "%.6f", e.simt);
        text.append(t).append(1, '\t').append(e.vessel).append(1, '\t').append(e.type);
        text.append(1, '\t').append(e.event).append(1, '\n');
    }
    return replaceFile(*path, text);
}

bool Host::startPlayback(const std::string& path) {
    std::vector<std::string> lines;
    const bool ok = readUserFile(path, lines);
    if (!ok) {
        log("(Host) Cannot read event file \"" + path + "\"");
        return false;
    }
    playback_.clear();
    int lineNo = 0;
    for (const std::string& l : lines) {
        ++lineNo;
        if (trim(l).empty()) continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        // Only the first three tabs split the line, so the event text itself may hold tabs. A line
        // with fewer leaves f short and is refused below.
        for (int k = 0; k < 3; ++k) {
            const std::size_t tab = l.find('\t', start);
            if (tab == std::string::npos) break;
            f.push_back(l.substr(start, tab - start));
            start = tab + 1;
        }
        char* end = nullptr;
        const double t = f.size() == 3 ? std::strtod(f[0].c_str(), &end) : 0.0;
        // end stays at the start of the field when strtod finds no number; isfinite turns down
        // "inf" and "nan", which strtod accepts and which have no usable place in an order by
        // time.
        if (f.size() != 3 || end == f[0].c_str() || !std::isfinite(t)) {
            log("(Host) Event file \"" + path + "\" line " + std::to_string(lineNo) +
                ": expected TIME<tab>VESSEL<tab>TYPE<tab>EVENT");
            continue;
        }
        playback_.push_back(PlaybackEvent{t, f[1], f[2], l.substr(start)});
    }
    // A stable sort keeps events of equal time in file order.
    std::stable_sort(playback_.begin(), playback_.end(),
                     [](const PlaybackEvent& a, const PlaybackEvent& b) { return a.simt < b.simt; });
    playbackNext_ = 0;
    playbackActive_ = !playback_.empty();
    return true;
}

void Host::deliverPlayback(double simt) {
    // An event is delivered in the first frame whose end reaches its time: with a frame from 1 s
    // to 2 s, one for 1.3 s arrives with simt 2 and its own time 1.3 beside it.
    while (playbackActive_ && playbackNext_ < playback_.size() && playback_[playbackNext_].simt <= simt) {
        // Moved on before the callback, so a frame run from inside it does not deliver the same
        // event twice.
        const PlaybackEvent& e = playback_[playbackNext_++];
        HostVessel* v = vesselByName(e.vessel);
        if (!v || !v->clbk || v->deletePending) continue;
        CallbackScope scope(callbackDepth_);
        if (!v->clbk->clbkPlaybackEvent(simt, e.simt, e.type.c_str(), e.event.c_str()))
            log("(Host) Playback event " + e.type + " \"" + e.event + "\" not taken by \"" + v->name + "\"");
    }
    if (playbackNext_ >= playback_.size()) playbackActive_ = false;
}

// ---------------------------------------------------------------------------------------------
// Scripting

void Host::registerScriptFunction(const std::string& name, lua_CFunction fn) {
    // lua_ exists from early in the constructor until shutDown closes it, so modules may register
    // while they initialise or make a vessel.
    lua_->registerFunction(name, fn);
}

void Host::registerVesselMethod(const std::string& name, lua_CFunction fn) {
    lua_->registerVesselMethod(name, fn);
}

}  // namespace orvex::host
