// A PDF document of the host: open from a file or create empty, pages and their boxes, the words
// of a page with their positions, the bookmark tree, page copy from another document, and save.
// Called by the host's PD tables (host/core, host/av) and by the tools; relies on qpdf for the
// structure and on the PDF reader process (page_reader.h: poppler, bounded by the kernel) for the
// words.
//
// Lifetimes: Documents are shared. A document that received pages from another keeps that source
// alive (the copied pages' data is read from it when the copy is written) until it is destroyed.
// Threads: one Document is used from one thread at a time. While a document read from its file
// is scanned, the reader process reads the words of the following pages ahead; that is
// invisible to the caller (see setReadAhead).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qbhost/pd/geometry.h"
#include "qbhost/pd/outline.h"
#include "qbhost/pd/result.h"

namespace qbhost::pd {

struct PageInfo {
    int rotation = 0;  // /Rotate, normalised to 0, 90, 180 or 270
    Rect mediaBox;
    Rect cropBox;  // the MediaBox when the page has no CropBox
};

// One word of a page, in the page's reading order.
// The quad's bottom edge lies on the word's baseline and its top edge one font size above it;
// along the text it spans the glyphs' advance. So bottomLeft is the text origin of the word's
// first glyph for upright text.
struct Word {
    std::string text;           // UTF-8
    std::array<Quad, 1> quads;  // one per word; kept as a list, as the host's calls count them
    std::uint16_t offset =
        0;  // the word's index on its page (saturated at 65535); selects it again
};

// A file as the file system knows it: the same identity under every name (hard links, symbolic
// links, "." and ".." in the path).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that path names now (links followed); nullopt when there is none.
std::optional<FileIdentity> identityOf(const std::string& path);

enum class InsertPosition {
    BeforeFirst,  // the host's -1
    AfterLast,    // the host's -2
};

// Page count meaning "to the source's last page" (the host's -3).
inline constexpr int kAllPages = -1;

class Document : public std::enable_shared_from_this<Document> {
  public:
    // Opens a PDF file. Fails (never throws) for a missing or unreadable file, one damaged beyond
    // repair, one without pages, and one that needs a user password; a file with only an owner
    // password opens. The message names the file and what is wrong.
    static Result<std::shared_ptr<Document>> open(const std::string& path);
    // A new document without pages.
    static std::shared_ptr<Document> create();

    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The file the document was opened from; empty for a created document.
    const std::string& path() const;
    // The path, or a stand-in ("new document") for messages.
    std::string displayName() const;
    // The file the document was read from, as it was when opened; nullopt for a created document.
    std::optional<FileIdentity> fileIdentity() const;

    int pageCount() const;
    // NoSuchPage for an index outside 0 .. pageCount()-1.
    Result<PageInfo> page(int pageIndex) const;

    // The words of a page in reading order. A page index the document does not have gives no
    // words (an empty list, not an error). A page whose content cannot be read is an error;
    // one whose drawing goes beyond the page budget, or on which the reader process passes a
    // limit or crashes, is the error PageUnread (its message names the page and the reason).
    Result<std::vector<Word>> words(int pageIndex);

    // The bookmark tree, rooted at the document's outline dictionary (an empty root when the
    // document has none), as far as it can be read (see outline.h). BadOutline when the
    // document itself cannot be read for it.
    // The tree is read once and kept until the document's bookmarks change.
    Result<std::shared_ptr<const OutlineItem>> outline();

    // Copies pages firstPage .. firstPage+count-1 of source (count kAllPages: to its end) before
    // the first or after the last page of this document. Pages of the range that the source does
    // not have are skipped; NoSuchPage only when none of them exists. The form fields of the
    // copied pages' widgets come along into this document's form (see form_copy.h). A range whose
    // copy would take more than kMaxCopyCost (reader_budgets.h) is not copied: BeyondBound, and
    // the message says why. With keepBookmarks, the source's bookmarks that lead into the copied
    // pages come along (with their ancestors as titles) after this document's own bookmarks.
    Status insertPages(InsertPosition position, const std::shared_ptr<Document>& source,
                       int firstPage, int count, bool keepBookmarks);

    // How much the text engine has done for this document so far: the objects and streams it
    // read and the entries of the object tables it built. It grows with the work, not with
    // time, so tests can bound what reading a document costs.
    long long textWork() const;

    // What the reader is to read to draw the pages: null while it may read the file itself, else
    // the bytes of qpdf's rewrite that the text engine reads too (for a file that qpdf mended,
    // whose body names object numbers beyond its size, or whose object table poppler had to
    // rebuild), so that drawing a page never rebuilds a table out of proportion to the file.
    Result<std::shared_ptr<const std::string>> bytesToDraw();

    // Whether the reader process reads the words of the pages after the one last asked for
    // while the caller works (documents read from their file, of kReadAheadMinPages pages or
    // more); off asks for every page when it is wanted. Starts at readAheadByDefault(): on where
    // there is more than one core. One reader keeps well ahead of a scan.
    void setReadAhead(bool on);
    static bool readAheadByDefault();
    static constexpr int kReadAheadMinPages = 8;

    // Writes the whole document to path: a temporary file in the target's folder, given mode
    // 0666 less the umask, then renamed over the target once every write, the sync to the disk
    // and the close succeeded. A failed save (WriteFailed, with the system's reason: a full disk,
    // say) leaves no partial file and an existing target untouched. NoPages for a document
    // without pages. SavedUnsynced when the file was saved but its folder failed to sync: the
    // message says so.
    Status save(const std::string& path);

    class Impl;

  private:
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qbhost::pd
