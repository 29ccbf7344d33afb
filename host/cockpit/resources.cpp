/*
 * Keeps a list of the resource tables that loaded modules carry and finds entries in it by module
 * name, kind and number. A registrar adds its table when built and takes it out when destroyed, so
 * an entry can be found only while its registrar lives. Bitmap loading builds on that lookup.
 */
#include "cockpit/resources.h"

#include <orvex/oapi.h>

#include <map>
#include <string>
#include <vector>

#include "cockpit/canvas.h"
#include "core/module_loader.h"

namespace orvex {

namespace {
struct Table {
    std::string module;
    const EmbeddedResource* resources;
    std::size_t count;
};

// Module-wide data: what the loaded libraries carry, in load order.
std::vector<Table>& tables() {
    // Built on first use, so a registrar constructed during static initialisation finds the list
    // ready, and the list is destroyed after it.
    static std::vector<Table> t;
    return t;
}
}  // namespace

ResourceRegistrar::ResourceRegistrar(const char* module, const EmbeddedResource* resources, std::size_t count)
    : resources_(resources) {
    tables().push_back(Table{module ? module : "", resources, count});
}

ResourceRegistrar::~ResourceRegistrar() {
    auto& t = tables();
    // Matches by table address, because several tables may share one module name.
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->resources == resources_) {
            t.erase(it);
            break;
        }
}

}  // namespace orvex

namespace orvex::host::cockpit {

const EmbeddedResource* findResource(const std::string& module, ResourceKind kind, int id) {
    // A null module name is registered as an empty one; this refusal keeps such tables from being
    // found.
    if (module.empty()) return nullptr;
    for (const auto& t : tables()) {
        if (t.module != module) continue;
        for (std::size_t i = 0; i < t.count; ++i)
            if (t.resources[i].kind == kind && t.resources[i].id == id) return &t.resources[i];
    }
    return nullptr;
}

std::shared_ptr<Canvas> loadBitmapResource(HINSTANCE module, int id) {
    const std::string name = moduleNameOf(module);
    const EmbeddedResource* r = findResource(name, ResourceKind::Bitmap, id);
    if (r == nullptr) return nullptr;
    // Decoded on first use: loading a vessel's module makes all its bitmaps, a headless run draws few.
    return Canvas::fromPngWhenUsed(r->data, r->size, [name, id] {
        oapiWriteLog(("(Host) Bitmap resource " + std::to_string(id) + " of module " + name +
                      " cannot be decoded; it stays black")
                         .c_str());
    });
}

}  // namespace orvex::host::cockpit
