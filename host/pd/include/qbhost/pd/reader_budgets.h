// The bounds of the host's PDF reader, in one place: what poppler may spend drawing one page,
// what it may spend building a document's form fields, how deep a page tree may nest, what
// qpdf's copy of a page range may take, and how deep a name tree that a bookmark's named
// destination is looked up in may nest. Each
// can be set by the build (the CMake cache variables of host/pd/CMakeLists.txt, which define the
// macros below for every target that links the reader), so that a build whose work is slower,
// such as the fuzzing build under the sanitizers, can lower them; the tests read these values.
#pragma once

#ifndef QB_MAX_PAGE_GLYPHS
#define QB_MAX_PAGE_GLYPHS 200000
#endif
#ifndef QB_MAX_PAGE_OPERATORS
#define QB_MAX_PAGE_OPERATORS 1000000
#endif
#ifndef QB_MAX_FORM_FIELD_COST
#define QB_MAX_FORM_FIELD_COST 10000
#endif
#ifndef QB_MAX_PAGE_TREE_DEPTH
#define QB_MAX_PAGE_TREE_DEPTH 1000
#endif
#ifndef QB_MAX_COPY_COST
#define QB_MAX_COPY_COST 1000000
#endif
#ifndef QB_MAX_NAME_TREE_DEPTH
#define QB_MAX_NAME_TREE_DEPTH 100
#endif

namespace qbhost::pd {

// A page may show this many glyphs, counted as poppler draws them (every form, Type 3 glyph
// procedure, pattern cell and annotation appearance included): dense pages show some tens of
// thousands.
inline constexpr long long kMaxPageGlyphs = QB_MAX_PAGE_GLYPHS;
// And cost this many content operators, each form's setup counted at its price: some 0.5 s of
// the release build.
inline constexpr long long kMaxPageOperators = QB_MAX_PAGE_OPERATORS;
// What poppler may spend on a document's form, and again on the fields under one page's widget
// annotations: the objects it reads while building them (see form_fields.h). Some 0.1 s of the
// release build's time; a form of 2,000 fields two levels deep stays within.
inline constexpr long long kMaxFormFieldCost = QB_MAX_FORM_FIELD_COST;
// Far more page-tree levels than any real file has (a balanced tree of a million pages has a
// handful); qpdf's page walk recurses once a level.
inline constexpr int kMaxPageTreeDepth = QB_MAX_PAGE_TREE_DEPTH;
// What copying one page range may take, in the objects qpdf makes for it: every object the copy
// reaches from the pages, every entry of their arrays and dictionaries, and the tokens of each
// object stream that it is the first to parse (qpdf parses a whole stream to read one object of
// it). Some 250 bytes each, parsing and copy together: a range of 30,000 plain pages takes some
// 400,000; a page that lists 100,000 annotations takes three times the bound.
inline constexpr long long kMaxCopyCost = QB_MAX_COPY_COST;
// Levels of the /Dests name tree below its root; balanced trees of real files have a handful.
// A named destination is looked up once the tree is known to stay within them.
inline constexpr int kMaxNameTreeDepth = QB_MAX_NAME_TREE_DEPTH;

}  // namespace qbhost::pd
