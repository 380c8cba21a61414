#include "qbhost/pd/content_budget.h"

#include <Object.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Parser.h>
#include <XRef.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

namespace qbhost::pd {
namespace {

bool showsText(const char* op) {
    return std::strcmp(op, "Tj") == 0 || std::strcmp(op, "TJ") == 0 || std::strcmp(op, "'") == 0 ||
           std::strcmp(op, "\"") == 0;
}

long long stringBytes(const Object& operand) {
    if (operand.isString()) return operand.getString()->getLength();
    long long bytes = 0;
    for (int i = 0; operand.isArray() && i < operand.arrayGetLength(); ++i) {
        const Object& item = operand.arrayGetNF(i);
        if (item.isString()) bytes += item.getString()->getLength();
    }
    return bytes;
}

// Adds b to a, times `times`, without passing the budgets by more than one step.
void addTimes(ContentCost& a, const ContentCost& b, long long times) {
    const auto scaled = [&](long long value, long long cap) {
        if (value != 0 && times > (cap + 1) / value) return cap + 1;
        return value * times;
    };
    a.glyphs = std::min(kMaxPageGlyphs + 1, a.glyphs + scaled(b.glyphs, kMaxPageGlyphs));
    a.operators =
        std::min(kMaxPageOperators + 1, a.operators + scaled(b.operators, kMaxPageOperators));
}

class ContentWalk {
  public:
    explicit ContentWalk(XRef& xref) : xref_(xref) {}

    // The cost of content (a stream or an array of streams) whose names resolve in resources.
    ContentCost content(Object& contents, const Object& resources) {
        ContentCost cost;
        if (!contents.isStream() && !contents.isArray()) return cost;
        Parser parser(&xref_, &contents, false);
        std::vector<Object> operands;
        std::map<std::string, long long> formsDrawn;  // by resource name, with their count
        for (Object token = parser.getObj(); !token.isEOF(); token = parser.getObj()) {
            if (token.isError()) continue;
            if (!token.isCmd()) {
                if (operands.size() < 64) operands.push_back(std::move(token));
                continue;
            }
            const char* op = token.getCmd();
            ++cost.operators;
            if (showsText(op) && !operands.empty()) {
                cost.glyphs += stringBytes(operands.back());
            } else if (std::strcmp(op, "Do") == 0 && !operands.empty() &&
                       operands.back().isName()) {
                ++formsDrawn[operands.back().getName()];
            } else if (std::strcmp(op, "ID") == 0) {
                skipInlineImage(parser);
            }
            operands.clear();
            if (!cost.withinBudget()) return cost;
        }
        const Object xobjects =
            resources.isDict() ? resources.dictLookup("XObject") : Object(objNull);
        for (const auto& [name, times] : formsDrawn) {
            if (!xobjects.isDict()) break;
            const Object& ref = xobjects.dictLookupNF(name.c_str());
            addTimes(cost, form(ref, resources), times);
            if (!cost.withinBudget()) break;
        }
        return cost;
    }

    // The cost of an annotation's normal appearance (a form, or a dictionary of them by state).
    ContentCost appearance(const Object& annotation) {
        ContentCost cost;
        const Object ap = annotation.isDict() ? annotation.dictLookup("AP") : Object(objNull);
        const Object normal = ap.isDict() ? ap.dictLookup("N") : Object(objNull);
        const Object& normalRef = ap.isDict() ? ap.dictLookupNF("N") : normal;
        if (normal.isStream()) return form(normalRef, Object(objNull));
        for (int i = 0; normal.isDict() && i < normal.dictGetLength(); ++i) {
            addTimes(cost, form(normal.dictGetValNF(i), Object(objNull)), 1);
        }
        return cost;
    }

  private:
    // A form XObject drawn once: its own content with its own resources (else the drawer's).
    ContentCost form(const Object& ref, const Object& outerResources) {
        const bool indirect = ref.isRef();
        if (indirect) {
            if (auto known = forms_.find({ref.getRefNum(), ref.getRefGen()}); known != forms_.end())
                return known->second;
            if (!drawing_.insert(ref.getRefNum()).second) return {};  // a form drawing itself
        }
        Object stream = indirect ? ref.fetch(&xref_) : ref.copy();
        ContentCost cost;
        if (stream.isStream() && stream.streamGetDict()->lookup("Subtype").isName("Form")) {
            const Object own = stream.streamGetDict()->lookup("Resources");
            cost = content(stream, own.isDict() ? own : outerResources);
            // Drawing a form (a saved state, its clip, its resources) takes the time of many
            // operators, even when the form shows nothing.
            addTimes(cost, ContentCost{0, kFormDrawOperators}, 1);
            // Only a form with resources of its own costs the same wherever it is drawn.
            if (indirect && own.isDict())
                forms_.emplace(std::make_pair(ref.getRefNum(), ref.getRefGen()), cost);
        }
        if (indirect) drawing_.erase(ref.getRefNum());
        return cost;
    }

    // After ID: the image data up to EI, read as bytes rather than as tokens.
    static void skipInlineImage(Parser& parser) {
        Stream* stream = parser.getStream();
        if (!stream) return;
        int previous = ' ', current = stream->getChar();
        while (current != EOF) {
            const int next = stream->getChar();
            if (current == 'E' && next == 'I' &&
                (previous == ' ' || previous == '\n' || previous == '\r' || previous == '\t'))
                return;
            previous = current;
            current = next;
        }
    }

    XRef& xref_;
    std::map<std::pair<int, int>, ContentCost> forms_;
    std::unordered_set<int> drawing_;  // the forms being measured, outermost first
};

}  // namespace

namespace {

ContentCost walkPage(PDFDoc& doc, Page& page) {
    ContentWalk walk(*doc.getXRef());
    Object contents = page.getContents();
    const Object resources = page.getResourceDictObject()->copy();
    ContentCost cost = walk.content(contents, resources);
    const Object annots = page.getAnnotsObject();
    for (int i = 0; annots.isArray() && i < annots.arrayGetLength() && cost.withinBudget(); ++i)
        addTimes(cost, walk.appearance(annots.arrayGet(i)), 1);
    return cost;
}

}  // namespace

ContentCost measurePageContent(PDFDoc& doc, int pageNumber) {
    Page* page = doc.getPage(pageNumber);
    if (!page) return {};
    // In a damaged file, reading an object can make poppler rebuild the cross-reference table,
    // after which a number may name another object than before. The first walk reads what the
    // page would read, so that such a rebuild happens during it; when the table changed, a
    // second walk measures the page as poppler will then draw it, and the larger cost counts.
    const int objectsBefore = doc.getXRef()->getNumObjects();
    const ContentCost first = walkPage(doc, *page);
    if (!first.withinBudget() || doc.getXRef()->getNumObjects() == objectsBefore) return first;
    const ContentCost second = walkPage(doc, *page);
    return ContentCost{std::max(first.glyphs, second.glyphs),
                       std::max(first.operators, second.operators)};
}

}  // namespace qbhost::pd
