// Lookup of the resources modules embed (orvex/resource.h).
#pragma once

#include <orvex/resource.h>
#include <orvex/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/module_loader.h"  // moduleNameOf

namespace orvex::host::cockpit {

class Canvas;

//! A module's resource of this kind and number, or null.
const EmbeddedResource* findResource(const std::string& module, ResourceKind kind, int id);
//! Bitmap resource, decoded when its pixels are first needed; null when missing or no sound PNG (the
//! caller reports it). Image data that fails to decode later leaves it black, with a host log line.
std::shared_ptr<Canvas> loadBitmapResource(HINSTANCE module, int id);

}  // namespace orvex::host::cockpit
