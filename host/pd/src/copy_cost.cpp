#include "copy_cost.h"

#include <map>
#include <qpdf/Pipeline.hh>
#include <string>
#include <utility>

namespace qbhost::pd {
namespace {

// Counts the tokens of decoded object-stream text as they pass, roughly as qpdf's parser would
// make objects of them: a number, a name, a keyword or a reference's part each one, every
// opening bracket one. Stops the decoding once the cost passes the limit.
class TokenCount : public Pipeline {
  public:
    struct Beyond {};  // thrown to stop the decoding

    explicit TokenCount(long long limit) : Pipeline("token count", nullptr), limit_(limit) {}

    void write(unsigned char const* data, size_t len) override {
        for (size_t i = 0; i < len; ++i) {
            const Kind kind = kindOf(data[i]);
            if (kind == Kind::Opening || kind == Kind::NameStart ||
                (kind == Kind::Regular && previous_ != Kind::Regular &&
                 previous_ != Kind::NameStart)) {
                ++tokens_;
            }
            previous_ = kind;
        }
        bytes_ += static_cast<long long>(len);
        if (cost() > limit_) throw Beyond{};
    }
    void finish() override {}

    long long cost() const { return tokens_ + bytes_ / kBytesPerUnit; }

  private:
    static constexpr long long kBytesPerUnit = 64;

    enum class Kind { Space, Opening, Closing, NameStart, Regular };
    static Kind kindOf(unsigned char c) {
        switch (c) {
            case 0:
            case '\t':
            case '\n':
            case '\f':
            case '\r':
            case ' ':
                return Kind::Space;
            case '[':
            case '<':
            case '(':
            case '{':
                return Kind::Opening;
            case ']':
            case '>':
            case ')':
            case '}':
                return Kind::Closing;
            case '/':
                return Kind::NameStart;
            default:
                return Kind::Regular;
        }
    }

    long long limit_;
    long long tokens_ = 0;
    long long bytes_ = 0;
    Kind previous_ = Kind::Space;
};

// Whether the copy goes on from item: it is an object of its own, or holds others.
bool leadsFurther(QPDFObjectHandle item) {
    return item.isIndirect() || item.isArray() || item.isDictionary();
}

}  // namespace

ObjectStreams::ObjectStreams(QPDF& pdf, long long limit) {
    for (const auto& [id, entry] : pdf.getXRefTable()) {
        if (entry.getType() == 2 && id.getGen() == 0)
            streamOf_[id.getObj()] = entry.getObjStreamNumber();
    }
    for (const auto& [object, stream] : streamOf_) {
        if (parseCost_.count(stream) != 0) continue;
        QPDFObjectHandle data = pdf.getObjectByID(stream, 0);
        TokenCount count(limit);
        try {
            // Data that cannot be decoded costs nothing here: qpdf reports it when it reads it.
            if (data.isStream()) data.pipeStreamData(&count, nullptr, 0, qpdf_dl_generalized, true);
        } catch (const TokenCount::Beyond&) {
            // qpdf passes on what the pipeline throws; the count so far is above the limit.
        }
        parseCost_[stream] = count.cost();
        if (count.cost() > limit && (!beyondLimit_ || stream < *beyondLimit_))
            beyondLimit_ = stream;
    }
}

long long ObjectStreams::firstParseCost(QPDFObjGen id) {
    if (streamOf_.empty() || id.getGen() != 0) return 0;
    const auto in = streamOf_.find(id.getObj());
    if (in == streamOf_.end() || !met_.insert(in->second).second) return 0;
    return parseCost_[in->second];
}

bool CopyCost::add(QPDFObjectHandle root, bool isPage) {
    std::vector<std::pair<QPDFObjectHandle, bool>> pending{{root, isPage}};
    while (!pending.empty() && total_ <= limit_) {
        auto [object, top] = pending.back();
        pending.pop_back();
        if (object.isIndirect()) {
            if (!reached_.insert(object.getObjGen()).second) continue;
            total_ += 1 + streams_.firstParseCost(object.getObjGen());
            if (total_ > limit_) break;
        }
        if (object.isStream()) object = object.getDict();
        if (object.isArray()) {
            total_ += object.getArrayNItems();
            if (total_ > limit_) break;
            for (QPDFObjectHandle item : object.aitems())
                if (leadsFurther(item)) pending.emplace_back(item, false);
        } else if (object.isDictionary()) {
            // The page tree is not copied, nor any page but the ones asked for (the document's
            // pages have their /Type, as qpdf made sure when it listed them).
            QPDFObjectHandle type = object.getKey("/Type");
            if (type.isNameAndEquals("/Pages") || (!top && type.isNameAndEquals("/Page"))) continue;
            const std::map<std::string, QPDFObjectHandle> entries = object.getDictAsMap();
            total_ += static_cast<long long>(entries.size());
            for (const auto& [key, value] : entries)
                if (leadsFurther(value)) pending.emplace_back(value, false);
        }
    }
    return total_ <= limit_;
}

}  // namespace qbhost::pd
