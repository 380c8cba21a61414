// What qpdf's copy of pages from one document into another takes, counted before the copy, so
// that a range whose copy is out of all proportion to the file is refused instead of made.
// qpdf's copy reaches every object from a page except the page tree and other pages, makes a new
// object for each and an entry for every item of their arrays and dictionaries; and reading one
// object of an object stream parses the whole stream first. The count takes the same road without
// copying anything, and counts what parsing each object stream costs from its decoded text (qpdf
// reads the values of a dictionary as soon as its keys are listed, so a stream is known to be
// reasonable before any object is read, not just before the one that lies in it).
// Used by Document::insertPages() with the bound kMaxCopyCost (reader_budgets.h).
#pragma once

#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qbhost::pd {

// The object streams of one document: what parsing each costs, and which of them a copy already
// met (and so had qpdf parse). Kept with the document for as long as pages are copied out of it.
class ObjectStreams {
  public:
    // Decodes every object stream of the document's cross-reference table once and counts what
    // parsing it costs: its tokens, which qpdf makes into objects, and a unit for every 64 of its
    // decoded bytes (a long string is a long allocation). A count stops once it passes limit.
    ObjectStreams(QPDF& pdf, long long limit);

    // An object stream whose parsing alone costs more than the limit: reading any object of the
    // document's that lies in it, or is listed beside one, would.
    std::optional<int> beyondLimit() const { return beyondLimit_; }

    // What parsing the object stream that holds object `id` costs, the first time this is asked
    // of that stream; 0 for an object outside object streams or in one met before.
    long long firstParseCost(QPDFObjGen id);

  private:
    std::unordered_map<int, int> streamOf_;         // object number -> its object stream's
    std::unordered_map<int, long long> parseCost_;  // object stream number -> its cost
    std::unordered_set<int> met_;
    std::optional<int> beyondLimit_;
};

// Counts the objects a copy makes, as it would reach them from the roots added.
class CopyCost {
  public:
    CopyCost(ObjectStreams& streams, long long limit) : streams_(streams), limit_(limit) {}

    // Adds what copying root takes beyond what was counted already (each object is counted
    // once); a page root is followed, any other page reached is not, as qpdf's copy does. Stops
    // counting once the total passes the limit: false from then on.
    bool add(QPDFObjectHandle root, bool isPage);
    // Adds work of another kind that the copy brings about, in the same units.
    bool addWork(long long units) {
        total_ += units;
        return total_ <= limit_;
    }

    long long total() const { return total_; }

  private:
    ObjectStreams& streams_;
    long long limit_;
    long long total_ = 0;
    std::set<QPDFObjGen> reached_;
};

}  // namespace qbhost::pd
