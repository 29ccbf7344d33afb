// Lookup of the resources modules embed (orvex/resource.h).
#pragma once

#include <orvex/resource.h>
#include <orvex/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace orvex::host::cockpit {

class Canvas;

//! The module name behind an instance handle; empty for null or a foreign handle.
std::string moduleNameOf(HINSTANCE module);
//! A module's resource of this kind and number, or null.
const EmbeddedResource* findResource(const std::string& module, ResourceKind kind, int id);
//! Decoded bitmap resource; null when missing or undecodable (the caller reports it).
std::shared_ptr<Canvas> loadBitmapResource(HINSTANCE module, int id);

}  // namespace orvex::host::cockpit
