#pragma once

#include "engine/plugin_registry.h"
#include "engine/standard_directories.h"

// The per-user directories of the freedesktop.org base-directory layout. The temporary
// directory is private to the user (mode 0700): a subfolder of $XDG_RUNTIME_DIR, or of the
// user's cache directory when there is no usable runtime directory; never a fixed name in
// the shared /tmp, where another user could put a file or a link in its place.
class StandardDirectoriesPlugin : public StandardDirectories {
public:
    static void registerWithRegistrar(PluginRegistrar& registrar);

    QString applicationSupportDirectory() override;
    QString temporaryDirectory() override;
};
