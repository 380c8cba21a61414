// The host's one file system and its path objects (ASPathName). A path object holds an absolute
// path text; it lives until ASFileSysReleasePath, and the host frees the ones never released
// when it shuts down. Display texts are kept for the host's lifetime, so a plug-in may read one
// after releasing its path.
//
// Owned by the Host; used by the AcroSupport table, the views (opening by path) and the save.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "acro/as_types.h"

struct ASFileSysRec {};

struct ASPathNameRec {
    std::string path;
};

// The file a document was read from or saved to.
struct ASFileRec {
    std::string path;
};

namespace qbhost {

class FilePaths {
  public:
    ASFileSys fileSys() { return &fileSys_; }

    // A path object for `text`, made absolute against the current folder. Raises for an empty
    // text.
    ASPathName Create(const std::string& text);
    // Frees a path object; NULL and unknown handles are ignored.
    void Release(ASPathName path);
    // The path text of a live path object; raises for NULL or a released one, naming `use`.
    const std::string& Text(ASPathName path, const char* use) const;
    // A text that stays valid while the host runs.
    const char* Keep(const std::string& text);

    int LiveCount() const { return static_cast<int>(paths_.size()); }

  private:
    ASFileSysRec fileSys_;
    std::unordered_map<ASPathName, std::unique_ptr<ASPathNameRec>> paths_;
    std::set<std::string> kept_;
};

}  // namespace qbhost
