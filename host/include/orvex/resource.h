// Resources embedded in a module's shared library (bitmaps and dialog templates).
//
// The build turns the files a module names into a generated source file that registers
// them under the module's name when the library loads; the host finds them by module
// instance handle and resource number. Modules never include this file themselves.
#pragma once

#include <cstddef>

namespace orvex {

enum class ResourceKind { Bitmap = 1, Dialog = 2 };

struct EmbeddedResource {
    ResourceKind kind;
    int id;
    const char* name;           //!< the file it was made from, for log lines
    const unsigned char* data;  //!< PNG bytes for bitmaps, template text for dialogs
    std::size_t size;
};

//! Registers a module's resources for as long as the object lives.
class ResourceRegistrar {
  public:
    ResourceRegistrar(const char* module, const EmbeddedResource* resources, std::size_t count);
    ~ResourceRegistrar();
    ResourceRegistrar(const ResourceRegistrar&) = delete;
    ResourceRegistrar& operator=(const ResourceRegistrar&) = delete;

  private:
    const EmbeddedResource* resources_;
};

}  // namespace orvex
