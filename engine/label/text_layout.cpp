/*
 * Breaks text into lines and computes alignment offsets, knowing nothing of fonts: widths come
 * from the caller's measure function. breakTextIntoLines cuts the text at newlines and passes each
 * paragraph to wrapParagraph, which fills lines word by word and leaves words that are too wide to
 * splitLongWord. All of them append to one shared vector, so lines come out in reading order.
 */
#include "engine/label/text_layout.h"

namespace engine {

namespace {

// Length in bytes of the UTF-8 sequence starting at s[i] (1 for stray bytes).
size_t sequenceLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (c >= 0xF0) {
        n = 4;
    } else if (c >= 0xE0) {
        n = 3;
    } else if (c >= 0xC0) {
        n = 2;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the
    // string counts as single bytes.
    if (i + n > s.size()) {
        return 1;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return n;
}

// Splits a word that is wider than the limit into pieces that fit; the last
// piece is returned so that following words can join it.
std::string splitLongWord(const std::string& word, float maxWidth,
                          const std::function<float(const std::string&)>& measure,
                          std::vector<std::string>& lines) {
    std::string rest = word;
    bool split = false;
    // With characters 10 wide and a limit of 30, "abcdefgh" pushes "abc" and "def" and returns
    // "gh".
    while (!rest.empty() && measure(rest) > maxWidth) {
        split = true;
        size_t cut = 0;
        size_t i = 0;
        while (i < rest.size()) {
            size_t next = i + sequenceLength(rest, i);
            if (measure(rest.substr(0, next)) > maxWidth) {
                break;
            }
            cut = next;
            i = next;
        }
        if (cut == 0) {
            // Taking at least one character makes rest shrink on every pass; with a cut of 0 the
            // loop would never end.
            cut = sequenceLength(rest, 0);  // one character per line at worst
        }
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
    }
    if (split && rest.empty()) {
        // The last piece stays open for the words that follow.
        rest = lines.back();
        lines.pop_back();
    }
    return rest;
}

void wrapParagraph(const std::string& paragraph, float maxWidth,
                   const std::function<float(const std::string&)>& measure,
                   std::vector<std::string>& lines) {
    // An empty paragraph normally measures 0 and lands here, so blank lines in the text are kept.
    // Past this point maxWidth is positive.
    if (maxWidth <= 0.f || measure(paragraph) <= maxWidth) {
        lines.push_back(paragraph);
        return;
    }
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t space = paragraph.find(' ', start);
        // Each space ends a word, so a run of spaces yields empty words: "a  b" gives "a", "" and
        // "b". Joining them with one space each restores the original spacing.
        words.push_back(paragraph.substr(start, space - start));
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    std::string line;
    bool lineStarted = false;
    for (const std::string& word : words) {
        if (!lineStarted) {
            line = splitLongWord(word, maxWidth, measure, lines);
            lineStarted = true;
            continue;
        }
        std::string candidate = line + " " + word;
        if (measure(candidate) <= maxWidth) {
            line = candidate;
            continue;
        }
        // Spaces at a break vanish instead of hanging off the line's end.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(line);
        if (word.empty()) {
            // ... or indenting the next one.
            line.clear();
            lineStarted = false;
            continue;
        }
        line = splitLongWord(word, maxWidth, measure, lines);
    }
    // False when the paragraph ended in a space that caused a break; pushing here would add an
    // empty line.
    if (lineStarted) {
        lines.push_back(line);
    }
}

}  // namespace

std::vector<std::string> breakTextIntoLines(
    const std::string& text, float maxWidth,
    const std::function<float(const std::string&)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t newline = text.find('\n', start);
        std::string paragraph = text.substr(start, newline - start);
        // Drops the carriage return of a "\r\n" ending so that it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.pop_back();
        }
        wrapParagraph(paragraph, maxWidth, measure, lines);
        if (newline == std::string::npos) {
            break;
        }
        start = newline + 1;
    }
    return lines;
}

float alignedLineX(TextHAlignment alignment, float boxWidth, float lineWidth) {
    switch (alignment) {
        case TextHAlignment::CENTER:
            // Negative when the line is wider than the box: a line of 120 in a box of 100 starts
            // at -10, overhanging equally on both sides.
            return (boxWidth - lineWidth) / 2.f;
        case TextHAlignment::RIGHT:
            return boxWidth - lineWidth;
        case TextHAlignment::LEFT:
            break;
    }
    return 0.f;
}

float alignedBlockY(TextVAlignment alignment, float boxHeight, float textHeight) {
    switch (alignment) {
        case TextVAlignment::CENTER:
            // Text taller than its box gives a negative offset here and for BOTTOM: 64 in a box of
            // 40 gives -12 and -24.
            return (boxHeight - textHeight) / 2.f;
        case TextVAlignment::BOTTOM:
            return boxHeight - textHeight;
        case TextVAlignment::TOP:
            break;
    }
    return 0.f;
}

}  // namespace engine
