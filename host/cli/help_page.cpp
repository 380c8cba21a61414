#include "cli/help_page.h"

#include <QUrl>

namespace qbviewer::cli {
namespace {

// "@PARAMETER_FILE_URL@" stands for the README's section on the parameter file.
constexpr const char* kPage = R"html(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Quirebreak help</title>
<style>
body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.4; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
th { background: #eee; }
code { background: #f4f4f4; padding: 0 0.2em; }
</style></head>
<body>
<h1>Quirebreak</h1>
<p>Quirebreak splits a PDF document into smaller PDF files by what is written on its pages. It
reads every word of every page with its position, starts a new output file where it finds the
text you ask for (or at the document's bookmarks), names each file from the text it found, saves
it into the output folder and writes a line for it into a text report and a CSV report. It can
then e-mail every output file to an address found on that file's own pages.</p>
<p>Open it from the viewer's Extensions menu (<b>Quirebreak</b>) or its tool button.</p>

<h2>Contents</h2>
<ul>
<li><a href="#source">The document to split</a></li>
<li><a href="#find">Where a file starts and ends</a>: the page extract modes</li>
<li><a href="#names">How a file is named</a>: the filename extract modes</li>
<li><a href="#tokens">Prefix, postfix and their tokens</a></li>
<li><a href="#output">Output folder and pages</a></li>
<li><a href="#buttons">The buttons</a></li>
<li><a href="#setup">Setups: the parameter file</a></li>
</ul>

<h2 id="source">The document to split</h2>
<p>Tick <b>Use current open PDF document</b> to split the document in the viewer's view, or type
or <b>Browse</b> for a file under <b>Filename</b>. <b>V</b> opens that file with your PDF
program.</p>

<h2 id="find">Where a file starts and ends</h2>
<p><b>Find word(s)</b> is the text that starts a new output file: one word, or several words
separated by spaces that must follow each other on the page. Words are compared exactly unless
<b>Ignore case senstivie text</b> is ticked. The file that a find starts is named from the text
after the find (see <a href="#names">naming</a>). Choose under <b>Page extract</b> how far a file
runs:</p>
<table>
<tr><th>Page extract</th><th>what it does</th></tr>
<tr><td>From match to next match</td><td>A file starts on the page of each find and runs to the
page before the next find; the last file runs to the last page read.</td></tr>
<tr><td>From match to next unique match</td><td>As above, but finds that give the same name as the
file before them do not start a new file: consecutive pages of one customer, say, stay in one
file.</td></tr>
<tr><td>From match to next match using position h,v</td><td>As "From match to next match", but
the find counts only where it stands at the position given in <b>At Position h:</b> and
<b>v:</b>. With an empty find text, any word at that position is a find and names the
file.</td></tr>
<tr><td>From match to next unique match using position h,v</td><td>The unique mode with the
position rule.</td></tr>
<tr><td>From match to until match</td><td>A file starts at a find and ends on the page where the
text of <b>Extract until word(s)</b> appears; pages between that page and the next find are
left out.</td></tr>
<tr><td>From match to until match using position h,v</td><td>As above; the find must stand at
the position in the first <b>At Position h: v:</b> pair and the until text at the position in
the second pair.</td></tr>
<tr><td>Matched page only</td><td>Each file holds only the page on which its find
stands.</td></tr>
<tr><td>Bookmarks</td><td>The document's bookmarks cut it instead of words: each bookmark starts a
file at the page it shows, named by its title (the filename mode becomes "Use bookmark as
filename" unless it is one of the page-number modes).</td></tr>
<tr><td>Bookmarks Root Level</td><td>Only the top-level bookmarks start files; the pages of their
children stay in their file.</td></tr>
<tr><td>Bookmarks Level 2</td><td>Only the bookmarks one level below the top start files.</td></tr>
</table>
<p>In the two "next match using position h,v" modes the find text must be one word.</p>
<h3>Positions</h3>
<p>Positions are whole points from the page's bottom-left corner: <i>h</i> across, <i>v</i> up,
taken at the bottom-left corner of a word. <b>View Current Page h,v</b> lists every word of the
page in view with its position in a text file, so that you can pick them. The position fields
take:</p>
<table>
<tr><th>you enter</th><th>the word must stand</th></tr>
<tr><td><code>120</code></td><td>at exactly 120</td></tr>
<tr><td><code>120-125</code></td><td>anywhere from 120 to 125</td></tr>
<tr><td><code>120|300</code></td><td>at 120 or at 300 (also <code>120-125|300</code>)</td></tr>
<tr><td><code>0</code> in one field</td><td>anywhere in that direction, when the other field
is met exactly by its first number</td></tr>
<tr><td><code>-5</code> in one field</td><td>anywhere in that direction, for words of exactly 5
characters, when the other field is met exactly by its first number</td></tr>
</table>

<h2 id="names">How a file is named</h2>
<p>A file's name is the output folder, the prefix, a middle part chosen under <b>Filename
extract</b>, the postfix and <code>.pdf</code>. Characters that a file name cannot hold
(<code>&lt; &gt; : " / \ | ? *</code> and control characters) are taken out of the found
text.</p>
<table>
<tr><th>Filename extract</th><th>the middle part of the name</th></tr>
<tr><td>Next word as filename</td><td>the word after the find</td></tr>
<tr><td>Page start as filename</td><td>the number of the file's first page (from 1)</td></tr>
<tr><td>Page start-end as filename</td><td>its first and last page, as <code>3-5</code></td></tr>
<tr><td>h,v match as filename</td><td>the word after the find, or in the position modes with an
empty find text the word found at the position</td></tr>
<tr><td>Sequential Number</td><td>a six-digit count of the run's files: <code>000001</code>,
<code>000002</code>, ...</td></tr>
<tr><td>USE 'use as filename name after text'</td><td>the word after the text in <b>Use as
filename after text</b>, looked for on the file's pages after its find</td></tr>
<tr><td>USE 'use as filename name after text' - take rest of line</td><td>the rest of the line
from the word after that text (or, without such a text, from the word after the find)</td></tr>
<tr><td>USE 'use as filename name after text' - take rest of line + 1st line next page</td><td>as
above; a line that reaches the end of its page goes on with "_" and the first line of the next
page</td></tr>
<tr><td>Use bookmark as filename</td><td>the bookmark's title (bookmark modes)</td></tr>
</table>
<p>For the two rest-of-line modes:</p>
<ul>
<li><b>Only take first: N words for filename extract</b> takes at most N words of the line;
<b>until first of word is:</b> ends the line before the first word that begins with the given
characters.</li>
<li><b>while h position is less than:</b> ends the line before the first word that stands at
that position or further right.</li>
<li><b>Add: ... between words in output filename</b> joins the words: empty runs them together,
<code>*</code> puts single spaces between them, any other text stands between them.</li>
</ul>
<p>In every mode <b>Only take first: N characters</b> cuts the found text to N characters (999:
no cut), and <b>or/and until word:</b> cuts it where that word first appears (case
matters).</p>

<h2 id="tokens">Prefix, postfix and their tokens</h2>
<p><b>Prefix output filename</b> and <b>Postfix output filename</b> stand before and after the
middle part. <b>Prefix with source filename</b> makes the prefix the source file's name and an
"_"; <b>Postfix with source filename</b> makes the postfix the source file's name. Both texts may
hold these tokens (upper case as written):</p>
<table>
<tr><th>token</th><th>becomes</th></tr>
<tr><td><code>[FILETITLE]</code></td><td>the source file's name without folder and
<code>.pdf</code></td></tr>
<tr><td><code>[EXTRACTTEXT]</code></td><td>the found text, before the character and word
cuts</td></tr>
<tr><td><code>[EXTRACTTEXTDIR]</code></td><td>the same text; in addition a folder of that name is
made in the output folder. Follow the token by a folder separator to save into it: on this
system <code>[EXTRACTTEXTDIR]/</code> (a backslash after the token is taken as the separator
too)</td></tr>
<tr><td><code>[PAGESTART]</code>, <code>[PAGEEND]</code></td><td>the file's first and last page,
six digits (<code>000003</code>); the first page does not count the pages left out by
<b>Remove first</b></td></tr>
<tr><td><code>[PAGESTARTNOMASK]</code>, <code>[PAGEENDNOMASK]</code></td><td>the first page the
file really holds and its last page, without leading zeros</td></tr>
<tr><td><code>[PAGES]</code></td><td>the number of pages of the range, six digits</td></tr>
<tr><td><code>[TOTALPAGES]</code></td><td>the number of pages of the document, six
digits</td></tr>
<tr><td><code>[POSh,v]</code>, e.g. <code>[POS72,700]</code></td><td>the words found at that
position on the file's pages (the list offers it as <code>[POSn,n]</code>)</td></tr>
<tr><td><code>[YYYY]</code> (or <code>[YY]</code>), <code>[MM]</code>, <code>[DD]</code></td>
<td>the year, month and day the run started, with leading zeros; <code>[M]</code> and
<code>[D]</code> without</td></tr>
<tr><td><code>[hh]</code>, <code>[mm]</code>, <code>[ss]</code></td><td>the hour (0 to 23),
minute and second the run started</td></tr>
</table>
<p>Example: prefix <code>[FILETITLE]_[YYYY]-[MM]-[DD]_</code>, mode "Next word as filename" and
the find <code>Account:</code> followed by <code>A1001</code> in <code>statements.pdf</code> give
<code>statements_2026-03-05_A1001.pdf</code>.</p>

<h2 id="output">Output folder and pages</h2>
<ul>
<li><b>Output Directory</b> is where the files go; <code>[DESKTOP]</code> in it stands for your
desktop folder (as your desktop names it; the run refuses when it does not exist). <b>Browse</b>
chooses or makes a folder, <b>V</b> opens it. <b>Always split to source file directory</b> puts
the files beside the source instead.</li>
<li><b>Append (if exists)</b> adds the pages to an output file of the same name that is already
there; otherwise such a file is replaced (<b>Always overwrite output file</b> is kept with the
setup and changes nothing).</li>
<li><b>Keep Bookmarks</b> copies the bookmarks of the copied pages into each file.</li>
<li><b>Remove first: N output pages</b> leaves the first N pages of every range out of its
file.</li>
<li><b>Start from page</b> and <b>to</b> limit the pages that are read: <b>to</b> 0 means the last
page, a negative number counts back from the end.</li>
</ul>

<h2 id="buttons">The buttons</h2>
<table>
<tr><td><b>Process</b> (Enter)</td><td>saves the settings as the default setup, then splits the
document and offers to open the text report.</td></tr>
<tr><td><b>Show</b></td><td>highlights each find in the view, one after the other, without
writing anything.</td></tr>
<tr><td><b>View Current Page h,v</b></td><td>writes every word of the page in view with its
position to a text file and opens it.</td></tr>
<tr><td><b>Report Options</b></td><td>whether the text and CSV reports are written, and where
(beside the source, or in a folder of their own).</td></tr>
<tr><td><b>Email Options</b></td><td>mailing each output file to the address found on its pages:
the SMTP server or Outlook, sender, subject, message, and the box of the page where the address
stands.</td></tr>
<tr><td><b>Load Setup</b>, <b>Save Setup</b></td><td>load and save all these settings as a
<code>.qbrk</code> file.</td></tr>
<tr><td><b>Cancel</b> (Escape)</td><td>saves the settings as the default setup and closes the
window.</td></tr>
<tr><td><b>Help</b> (F1)</td><td>this page.</td></tr>
</table>
<p>While a split runs, the window's buttons and lists do nothing; only Help answers.</p>

<h2 id="setup">Setups: the parameter file</h2>
<p>All settings form one setup, kept in the default file <code>Quirebreak.ini</code> and in the
<code>.qbrk</code> files you save: one line per setting, its key, a semicolon and its value. The
keys and their values are described in the README's section
<a href="@PARAMETER_FILE_URL@">The parameter file</a>; the same file runs a split without the
window (<code>qbviewer --headless --process FILE.qbrk DOCUMENT.pdf</code>).</p>
</body></html>
)html";

}  // namespace

std::string ParameterFileHelpUrl() {
    QUrl url = QUrl::fromLocalFile(QStringLiteral(QB_README_PATH));
    url.setFragment(QStringLiteral("the-parameter-file"));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string HelpPageHtml() {
    std::string page = kPage;
    const std::string placeholder = "@PARAMETER_FILE_URL@";
    page.replace(page.find(placeholder), placeholder.size(), ParameterFileHelpUrl());
    return page;
}

}  // namespace qbviewer::cli
