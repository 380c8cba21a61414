// Keeps poppler's drawing of one page within the reader's budget (reader_budgets.h), counted
// while poppler draws it: the glyphs it shows, and the operators it runs with the setup of every
// form and Type 3 glyph procedure at its price. The count is what poppler really does, whatever
// it looks up (a name missing from a form's resources is found in the drawer's) or rebuilds (an
// object table rebuilt half-way through the page), and the same on every machine: no clock.
//
// poppler's abort callback stops the page once the budget is spent: poppler asks it between the
// operators of every content stream it interprets for the page (its own, its forms', its
// annotations' appearances', Type 3 glyph procedures', tiling pattern cells'). From then on the
// device also takes every further form and Type 3 glyph without drawing it, so that the form
// being entered is not interpreted before the callback is asked again. Used by the text reader
// and the viewer's page renderer.
#pragma once

#include <GfxFont.h>
#include <GfxState.h>
#include <Object.h>
#include <OutputDev.h>
#include <XRef.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "poppler_setup.h"
#include "qbhost/pd/reader_budgets.h"

class PDFDoc;

namespace qbhost::pd {

// The prices, in operators of the release build (one "0 g" takes some 0.15 us), measured on
// forms drawn 16,000 times: a form's setup (its saved state, clip and resources) about 35, and
// every font of its /Resources, which poppler builds again at every drawing, 40 to 65.
inline constexpr long long kFormSetupOperators = 32;
inline constexpr long long kFontSetupOperators = 64;
// poppler asks its abort callback once every 11 operators of a content stream (a glyph shown
// counts as 10 of them), so each question stands for that many.
inline constexpr long long kOperatorsPerAbortCheck = 11;

class PageBudget {
  public:
    // rebuilds are the document's: the first time poppler asks the abort callback after it
    // rebuilt the object table while drawing, afterRebuild runs (at a point between two
    // operators, where poppler is in no lookup), before poppler reads the page's annotations and
    // builds the form from the rebuilt table.
    PageBudget(XRef& xref, const TableRebuilds& rebuilds, std::function<void()> afterRebuild)
        : xref_(xref),
          rebuilds_(&rebuilds),
          rebuildsSeen_(rebuilds.count()),
          afterRebuild_(std::move(afterRebuild)) {}

    void countGlyph() { ++glyphs_; }
    // One call poppler made on the device (a state saved, a colour set, a path filled, marked
    // content begun): an operator, counted whether or not poppler asks the abort callback
    // soon (a form resets the counter by which it asks). A rebuild of the object table is heard
    // here too, at the device's entry, where poppler is between two lookups.
    void countDeviceCall() {
        ++operators_;
        noticeRebuild();
    }
    // The form object `id` drawn once: its setup with the fonts of its own resources.
    void countForm(Ref id);
    // A Type 3 glyph's procedure run once, with the resources of its font.
    void countGlyphProcedure(GfxFont* font);
    // A transparency group or soft mask drawn: a form's setup.
    void countGroup() { operators_ += kFormSetupOperators; }

    bool spent() const { return glyphs_ > kMaxPageGlyphs || operators_ > kMaxPageOperators; }
    // What the page went beyond, for the user: "200000 glyphs" or "1000000 operators".
    std::string overrun() const;

    // poppler's abort callback (data: the PageBudget): counts the operators since the last
    // question and answers whether to stop.
    static bool abortCheck(void* budget);

  private:
    void countSetup(Dict* resources);
    void noticeRebuild();

    // A form's object number, generation, and where the table says it lies.
    using FormKey = std::tuple<int, int, int, Goffset>;

    XRef& xref_;
    const TableRebuilds* rebuilds_ = nullptr;
    int rebuildsSeen_ = 0;
    std::function<void()> afterRebuild_;
    std::map<FormKey, long long> formCosts_;  // the setup of each form drawn before
    long long glyphs_ = 0;
    long long operators_ = 0;
};

// A poppler output device that counts into a PageBudget what poppler draws on it, and draws no
// further form or Type 3 glyph once the budget is spent. Device is
// TextOutputDev or SplashOutputDev; the arguments after the budget are its own.
template <class Device>
class BudgetedDevice : public Device {
  public:
    template <class... Args>
    explicit BudgetedDevice(PageBudget& budget, Args&&... args)
        : Device(std::forward<Args>(args)...), budget_(budget) {}

    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                  double originY, CharCode code, int nBytes, const Unicode* u, int uLen) override {
        budget_.countGlyph();
        Device::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    }
    // true: the glyph is drawn (from the device's cache, or not at all once the budget is
    // spent); false: poppler runs its procedure.
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code,
                        const Unicode* u, int uLen) override {
        budget_.countGlyph();
        if (budget_.spent()) return true;
        const bool drawn = Device::beginType3Char(state, x, y, dx, dy, code, u, uLen);
        if (!drawn) budget_.countGlyphProcedure(state->getFont().get());
        return drawn;
    }
    // poppler asks before every form it draws: once the budget is spent, drawForm below takes
    // the form and draws nothing.
    bool useDrawForm() override { return budget_.spent() || Device::useDrawForm(); }
    void drawForm(Ref id) override {
        if (!budget_.spent()) Device::drawForm(id);
    }
    void beginForm(Ref id) override {
        budget_.countForm(id);
        Device::beginForm(id);
    }
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* colorSpace,
                                bool isolated, bool knockout, bool forSoftMask) override {
        budget_.countGroup();
        Device::beginTransparencyGroup(state, bbox, colorSpace, isolated, knockout, forSoftMask);
    }

    // The device calls of poppler's most frequent operators, each counted as one.
    void saveState(GfxState* state) override {
        budget_.countDeviceCall();
        Device::saveState(state);
    }
    void restoreState(GfxState* state) override {
        budget_.countDeviceCall();
        Device::restoreState(state);
    }
    void updateFillColor(GfxState* state) override {
        budget_.countDeviceCall();
        Device::updateFillColor(state);
    }
    void updateStrokeColor(GfxState* state) override {
        budget_.countDeviceCall();
        Device::updateStrokeColor(state);
    }
    void updateLineWidth(GfxState* state) override {
        budget_.countDeviceCall();
        Device::updateLineWidth(state);
    }
    void updateCTM(GfxState* state, double m11, double m12, double m21, double m22, double m31,
                   double m32) override {
        budget_.countDeviceCall();
        Device::updateCTM(state, m11, m12, m21, m22, m31, m32);
    }
    void stroke(GfxState* state) override {
        budget_.countDeviceCall();
        Device::stroke(state);
    }
    void fill(GfxState* state) override {
        budget_.countDeviceCall();
        Device::fill(state);
    }
    void eoFill(GfxState* state) override {
        budget_.countDeviceCall();
        Device::eoFill(state);
    }
    void clip(GfxState* state) override {
        budget_.countDeviceCall();
        Device::clip(state);
    }
    void eoClip(GfxState* state) override {
        budget_.countDeviceCall();
        Device::eoClip(state);
    }
    void beginMarkedContent(const char* name, Dict* properties) override {
        budget_.countDeviceCall();
        Device::beginMarkedContent(name, properties);
    }
    void endMarkedContent(GfxState* state) override {
        budget_.countDeviceCall();
        Device::endMarkedContent(state);
    }
    void beginStringOp(GfxState* state) override {
        budget_.countDeviceCall();
        Device::beginStringOp(state);
    }

  private:
    PageBudget& budget_;
};

// Displays page pageNumber (from 1) of doc on device at dpi, within budget (the device counts
// into it); the caller asks budget.spent() afterwards, when the device's output is partial.
void displayWithinBudget(PDFDoc& doc, int pageNumber, OutputDev& device, double dpi,
                         PageBudget& budget);

}  // namespace qbhost::pd
