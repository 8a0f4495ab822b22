#include "motiffile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blocksource.h"
#include "memorylimit.h"
#include "encoding.h"
#include "motifnames.h"

namespace {

// One line of the file, trimmed at its end of blanks and control characters.
struct Line {
  // Leading blanks are cut too, so the readers can test text[0] for a '>', a digit or a base
  // letter.
  std::string text;
  int number;  // from 1
};

// The parse of one file: its lines, where it is, and the first error.
struct Reader {
  const char *file;
  std::vector<Line> lines;
  // Index of the next line to take. A reader moves it past a line once that line is used, so at an
  // error it still tells where the parse stands.
  size_t at = 0;
  std::string error;
  // Owned by the caller, like file; it may hold motifs from before an error until parseMotifText
  // clears it.
  std::vector<MotifMatrix> *out;

  // Returns false so that a reader can report and leave in one statement.
  bool fail(int line, const std::string &what) {
    error = "Motif file " + std::string(file) + " line " + std::to_string(line) + ": " + what + ".";
    return false;
  }
  bool done() const { return at >= lines.size(); }
  // Valid only while done() is false. The reference stays good after at moves on, because the
  // lines do not change during the parse.
  const Line &cur() const { return lines[at]; }
  void skipBlank() {
    while (!done() && cur().text.empty()) at++;
  }
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The lines of a text whose lines end in "\n", "\r\n" or a lone "\r" (old
// Mac files), each trimmed; '#' comment lines are left out (no format read
// here gives them a meaning), their numbers kept for the others.
std::vector<Line> splitLines(const std::string &text) {
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    size_t n = end;
    while (n > start && (isTrimByte((unsigned char)text[n - 1]) || text[n - 1] == ' ')) n--;
    size_t b = start;
    while (b < n && isBlank(text[b])) b++;
    if (b == n || text[b] != '#') lines.push_back({text.substr(b, n - b), number});
    number++;
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') start++;
  }
  return lines;
}

// Control characters separate words as blanks do. The casts to unsigned char matter: where char is
// signed, bytes from 128 up would be negative and count as control characters.
std::vector<std::string> words(const std::string &s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (isBlank(s[i]) || (unsigned char)s[i] < 32)) i++;
    size_t j = i;
    while (j < s.size() && !isBlank(s[j]) && (unsigned char)s[j] >= 32) j++;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// A whole word that is a finite number of at least 0.
bool number(const std::string &w, double *v) {
  // strtod on an empty word would stop at its terminating zero and pass the whole-word test below.
  if (w.empty()) return false;
  char *end;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // refuse a good number.
  errno = 0;
  *v = strtod(w.c_str(), &end);
  // Refuses "12x" by its rest, "1e999" by errno, and "inf" and "nan" by isfinite. The sign is left
  // to the caller: numbers() refuses negative values, while a HOMER threshold may be one.
  return *end == '\0' && errno == 0 && std::isfinite(*v);
}

// Every word of s as a number: false, with *bad the offending word, on the
// first that is not a number or is negative.
bool numbers(const std::vector<std::string> &ws, size_t from, std::vector<double> *v, std::string *bad) {
  v->clear();
  // Starting at from lets a caller skip a leading label, such as the position number of a TRANSFAC
  // row.
  for (size_t i = from; i < ws.size(); i++) {
    double x;
    if (!number(ws[i], &x) || x < 0) {
      *bad = ws[i];
      return false;
    }
    v->push_back(x);
  }
  return true;
}

// Rows that each sum to 1 are probabilities, rescaled; any other matrix holds
// counts, turned into probabilities with the pseudocount.
std::vector<ProbColumn> toProbabilities(const std::vector<ProbColumn> &rows, bool probabilitiesOnly) {
  // MEME and HOMER rows have already been checked one by one, so they skip the guess. For the
  // others a single row that does not sum to 1 makes the whole matrix counts; the two readings are
  // not mixed within a motif.
  bool probs = probabilitiesOnly;
  if (!probs) {
    probs = true;
    for (const ProbColumn &r : rows)
      if (std::fabs(r[0] + r[1] + r[2] + r[3] - 1) > kProbabilityTolerance) probs = false;
  }
  std::vector<ProbColumn> p(rows.size());
  for (size_t i = 0; i < rows.size(); i++) {
    // Probabilities are divided by their sum to remove the rounding of the file. For counts each
    // base gets a quarter of the pseudocount and the total gets all of it, so the four values
    // still sum to 1 and a count of 0 does not become a probability of 0.
    double sum = rows[i][0] + rows[i][1] + rows[i][2] + rows[i][3];
    for (int b = 0; b < 4; b++)
      p[i][(size_t)b] = probs ? rows[i][(size_t)b] / sum
                              : (rows[i][(size_t)b] + kCountPseudocount / 4) / (sum + kCountPseudocount);
  }
  return p;
}

std::string shortNumber(double v) {
  char b[32];
  snprintf(b, sizeof b, "%g", v);
  return b;
}

bool addMotif(Reader &r, int line, MotifMatrix m, const std::vector<ProbColumn> &rows, bool probsOnly) {
  if (rows.empty()) return r.fail(line, "motif " + m.id + " has no matrix rows");
  if (rows.size() > (size_t)kMaxMotifColumns)
    return r.fail(line, "motif " + m.id + " is wider than " + std::to_string(kMaxMotifColumns) + " positions");
  // A total of 0 has no proportions, and one that overflows (counts near
  // 1e308) would make every probability 0.
  for (size_t i = 0; i < rows.size(); i++) {
    double sum = rows[i][0] + rows[i][1] + rows[i][2] + rows[i][3];
    if (!(std::isfinite(sum) && sum > 0))
      return r.fail(line, "motif " + m.id + " position " + std::to_string(i + 1) + " has a total of " +
                              (std::isfinite(sum) ? shortNumber(sum) : std::string("infinity")) +
                              ", not a finite number above 0");
  }
  m.cols = toProbabilities(rows, probsOnly);
  r.out->push_back(std::move(m));
  return true;
}

// A row of four probabilities (MEME, HOMER): four numbers summing to 1.
bool probabilityRow(Reader &r, const Line &l, ProbColumn *row) {
  // *row is written only when all tests pass.
  std::vector<std::string> ws = words(l.text);
  std::vector<double> v;
  std::string bad;
  if (!numbers(ws, 0, &v, &bad)) return r.fail(l.number, "'" + bad + "' is not a probability");
  if (v.size() != 4) return r.fail(l.number, "a matrix row needs 4 numbers, not " + std::to_string(v.size()));
  double sum = v[0] + v[1] + v[2] + v[3];
  if (std::fabs(sum - 1) > kProbabilityTolerance)
    return r.fail(l.number, "the probabilities of a row sum to " + std::to_string(sum) + ", not 1");
  *row = {v[0], v[1], v[2], v[3]};
  return true;
}

// A line shorter than p does not match; compare then works on what there is.
bool startsWith(const std::string &s, const char *p) { return s.compare(0, strlen(p), p) == 0; }

// The value after "key=" in a letter-probability matrix line, or -1.
long keyValue(const std::string &s, const char *key) {
  // Two failures are told apart: -1 when the key is absent, which callers accept, and -2 when it
  // is there without a number or with a negative one, which they refuse. Blanks after the '=' are
  // skipped by strtol, so "w= 12" gives 12.
  size_t k = s.find(key);
  if (k == std::string::npos) return -1;
  const char *p = s.c_str() + k + strlen(key);
  char *end;
  long v = strtol(p, &end, 10);
  return end == p || v < 0 ? -2 : v;
}

// The format a line plainly belongs to, where it is not `reading`: a MEME
// keyword line, a '>' header, a TRANSFAC line code. -1 for any other line.
int otherFormatLine(const std::string &t, MotifFormat reading) {
  if (reading != kFormatMeme &&
      (startsWith(t, "MEME version") || startsWith(t, "MOTIF ") || startsWith(t, "letter-probability matrix")))
    return kFormatMeme;
  if (reading != kFormatJaspar && reading != kFormatPfm && reading != kFormatHomer && !t.empty() && t[0] == '>')
    return kFormatPfm;
  if (reading != kFormatTransfac) {
    std::vector<std::string> w = words(t);
    if (!w.empty() && (w[0] == "AC" || w[0] == "ID" || w[0] == "P0" || w[0] == "PO" || w[0] == "XX" || w[0] == "//"))
      return kFormatTransfac;
  }
  return -1;
}

std::string otherFormatMessage(const std::string &t, const char *reading) {
  const char *other = t[0] == '>' ? "a '>' header" : startsWith(t, "MEME") || startsWith(t, "MOTIF") ||
                                                           startsWith(t, "letter")
                                                       ? "a MEME line"
                                                       : "a TRANSFAC line";
  return std::string(other) + " in a " + reading + " file: a motif file holds one format";
}

// A JASPAR matrix row: "A [ 3 0 12 ]" (or "A: [ ...").
bool jasparRow(const std::string &t) {
  return t.size() > 1 && kBaseCode.code[(unsigned char)t[0]] < 4 && (isBlank(t[1]) || t[1] == '[' || t[1] == ':') &&
         t.find('[') != std::string::npos;
}

// A MEME 5 alphabet definition, from its "ALPHABET" line to "END ALPHABET":
// read when it defines plain DNA, the core letters A, C, G and T with the
// complements A ~ T and C ~ G; alias and ambiguity lines ("N = ACGT") are
// passed over.
bool readAlphabetBlock(Reader &r) {
  int first = r.cur().number;
  r.at++;
  std::string core;
  int pairs = 0;
  bool dnaPairs = true;
  for (; !r.done(); r.at++) {
    const Line &l = r.cur();
    if (l.text.empty()) continue;
    if (startsWith(l.text, "END ALPHABET")) {
      r.at++;
      std::string sorted = core;
      std::sort(sorted.begin(), sorted.end());
      if (sorted != "ACGT" || pairs != 2 || !dnaPairs)
        return r.fail(first, "only an alphabet of A, C, G and T with their complements is read");
      return true;
    }
    std::vector<std::string> w = words(l.text);
    if (std::find(w.begin(), w.end(), "=") != w.end()) continue;  // an alias or an ambiguity code
    // SYMBOL ["name"] [colour] [~ SYMBOL ["name"] [colour]]
    char a = (char)toupper((unsigned char)w[0][0]), b = 0;
    if (w[0].size() != 1) return r.fail(l.number, "an alphabet letter is one character");
    for (size_t i = 1; i < w.size(); i++)
      if (w[i] == "~" && i + 1 < w.size() && w[i + 1].size() == 1) b = (char)toupper((unsigned char)w[i + 1][0]);
    core += a;
    if (b) {
      core += b;
      pairs++;
      if (!((a == 'A' && b == 'T') || (a == 'T' && b == 'A') || (a == 'C' && b == 'G') || (a == 'G' && b == 'C')))
        dnaPairs = false;
    } else {
      dnaPairs = false;
    }
  }
  return r.fail(first, "an ALPHABET block without its END ALPHABET line");
}

bool readMeme(Reader &r) {
  const Line &first = r.cur();
  std::string version = first.text.substr(strlen("MEME version"));
  std::vector<std::string> vw = words(version);
  if (vw.empty() || (vw[0][0] != '4' && vw[0][0] != '5') || (vw[0].size() > 1 && vw[0][1] != '.'))
    return r.fail(first.number, "MEME version " + (vw.empty() ? std::string() : vw[0]) +
                                    " is not read (version 4 or 5)");
  r.at++;
  while (!r.done()) {
    const Line &l = r.cur();
    if (startsWith(l.text, "ALPHABET")) {
      size_t eq = l.text.find('=');
      if (eq == std::string::npos || !words(l.text.substr(strlen("ALPHABET"), eq - strlen("ALPHABET"))).empty()) {
        if (!readAlphabetBlock(r)) return false;
        continue;
      }
      std::vector<std::string> a = words(l.text.substr(eq + 1));
      if (a.empty() || a[0] != "ACGT") return r.fail(l.number, "only the alphabet ACGT is read");
      r.at++;
    } else if (otherFormatLine(l.text, kFormatMeme) >= 0) {
      return r.fail(l.number, otherFormatMessage(l.text, "MEME"));
    } else if (startsWith(l.text, "MOTIF")) {
      std::vector<std::string> ws = words(l.text);
      if (ws[0] != "MOTIF" || ws.size() < 2) return r.fail(l.number, "a MOTIF line needs an id");
      MotifMatrix m;
      m.id = ws[1];
      if (ws.size() > 2) m.name = ws[2];
      int motifLine = l.number;
      r.at++;
      // Up to its letter-probability matrix: URL lines, blank lines, a
      // log-odds matrix (whose rows are skipped with it).
      long w = -1;
      bool header = false;
      while (!r.done() && !startsWith(r.cur().text, "MOTIF")) {
        const Line &h = r.cur();
        r.at++;
        if (startsWith(h.text, "letter-probability matrix")) {
          long alength = keyValue(h.text, "alength=");
          w = keyValue(h.text, "w=");
          if (alength != -1 && alength != 4) return r.fail(h.number, "alength= must be 4");
          if (w == -2 || w == 0) return r.fail(h.number, "w= needs a width of at least 1");
          header = true;
          break;
        }
      }
      if (!header) return r.fail(motifLine, "MOTIF " + m.id + " has no letter-probability matrix");
      std::vector<ProbColumn> rows;
      while (!r.done() && (w < 0 || (long)rows.size() < w)) {
        const Line &row = r.cur();
        if (row.text.empty() && w < 0 && !rows.empty()) break;
        if (row.text.empty()) {
          r.at++;
          continue;
        }
        if (w < 0 && !(isdigit((unsigned char)row.text[0]) || row.text[0] == '.')) break;
        ProbColumn c;
        if (!probabilityRow(r, row, &c)) return false;
        rows.push_back(c);
        r.at++;
      }
      if (w > 0 && (long)rows.size() < w)
        return r.fail(r.done() ? r.lines.back().number : r.cur().number,
                      "motif " + m.id + " has " + std::to_string(rows.size()) + " rows, w= says " +
                          std::to_string(w));
      if (!addMotif(r, motifLine, m, rows, true)) return false;
    } else if (isdigit((unsigned char)l.text[0]) || l.text[0] == '.') {
      // A row that no matrix takes (more rows than w= said) is not dropped.
      return r.fail(l.number, "a matrix row outside a letter-probability matrix");
    } else {
      r.at++;  // strands, background, URL and other header lines
    }
  }
  return true;
}

// A header line ">ID rest": the id and the rest as its name.
MotifMatrix headerMotif(const std::string &text) {
  MotifMatrix m;
  std::string rest = text.substr(1);
  std::vector<std::string> ws = words(rest);
  if (!ws.empty()) {
    m.id = ws[0];
    size_t at = rest.find(ws[0]) + ws[0].size();
    while (at < rest.size() && isBlank(rest[at])) at++;
    m.name = rest.substr(at);
    // GimmeMotifs joins the two: ">MA0139.1_MA0139.1.CTCF".
    if (m.name.empty()) splitJoinedId(m.id, &m.id, &m.name);
  }
  return m;
}

// The next record's ">ID name" header: 1 when read, 0 at the end of the
// file, -1 when refused (r.error set).
int readHeader(Reader &r, const char *format, MotifMatrix *m, int *line) {
  r.skipBlank();
  if (r.done()) return 0;
  const Line &h = r.cur();
  if (otherFormatLine(h.text, kFormatPfm) >= 0) return r.fail(h.number, otherFormatMessage(h.text, format)), -1;
  if (h.text[0] != '>') return r.fail(h.number, std::string("a ") + format + " record starts with a '>' header"), -1;
  *m = headerMotif(h.text);
  if (m->id.empty()) return r.fail(h.number, "the header needs an id"), -1;
  *line = h.number;
  r.at++;
  return 1;
}

// JASPAR: ">ID name", then the four base rows "A [ 3 0 12 ]", any order.
bool readJaspar(Reader &r) {
  while (true) {
    MotifMatrix m;
    int headerLine;
    int got = readHeader(r, "JASPAR", &m, &headerLine);
    if (got <= 0) return got == 0;
    std::vector<double> rowOf[4];
    bool seen[4] = {false, false, false, false};
    for (int k = 0; k < 4; k++) {
      r.skipBlank();
      if (r.done() || r.cur().text[0] == '>')
        return r.fail(r.done() ? r.lines.back().number : r.cur().number,
                      "motif " + m.id + " needs four rows, A, C, G and T");
      const Line &l = r.cur();
      std::string t = l.text;
      if (otherFormatLine(t, kFormatJaspar) >= 0) return r.fail(l.number, otherFormatMessage(t, "JASPAR"));
      int b = kBaseCode.code[(unsigned char)t[0]];
      if (b > 3) return r.fail(l.number, "a JASPAR row starts with its base, A, C, G or T");
      if (seen[b]) return r.fail(l.number, std::string("base ") + kLetter[b] + " has a second row");
      seen[b] = true;
      std::string body = t.substr(1);
      size_t open = body.find('['), close = body.find(']');
      if ((open == std::string::npos) != (close == std::string::npos) ||
          (open != std::string::npos && close < open))
        return r.fail(l.number, "unmatched bracket in a JASPAR row");
      if (open != std::string::npos) {
        if (!words(body.substr(0, open)).empty() && words(body.substr(0, open))[0] != ":")
          return r.fail(l.number, "text before the bracket of a JASPAR row");
        if (!words(body.substr(close + 1)).empty()) return r.fail(l.number, "text after the bracket of a JASPAR row");
        body = body.substr(open + 1, close - open - 1);
      }
      std::string bad;
      if (!numbers(words(body), 0, &rowOf[b], &bad)) return r.fail(l.number, "'" + bad + "' is not a count");
      if (rowOf[b].empty()) return r.fail(l.number, "a JASPAR row holds no count");
      if (k > 0) {
        size_t want = 0;
        for (int c = 0; c < 4; c++)
          if (seen[c] && c != b) want = rowOf[c].size();
        if (rowOf[b].size() != want)
          return r.fail(l.number, "rows of " + std::to_string(want) + " and " +
                                      std::to_string(rowOf[b].size()) + " counts");
      }
      r.at++;
    }
    std::vector<ProbColumn> rows(rowOf[0].size());
    for (size_t i = 0; i < rows.size(); i++) rows[i] = {rowOf[0][i], rowOf[1][i], rowOf[2][i], rowOf[3][i]};
    if (!addMotif(r, headerLine, m, rows, false)) return false;
  }
}

// How far apart the totals of a 4 x 4 record's positions are, read one way.
double spread(const std::vector<std::vector<double>> &g, bool byRow) {
  // g must be 4 x 4. The totals are those of the rows when byRow is set, else those of the
  // columns. In a count matrix the positions usually total the same number of sites, so the
  // smaller result points to the right reading.
  double lo = 1e300, hi = -1e300;
  for (int i = 0; i < 4; i++) {
    double s = 0;
    for (int j = 0; j < 4; j++) s += byRow ? g[(size_t)i][(size_t)j] : g[(size_t)j][(size_t)i];
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return hi - lo;
}

// Raw .pfm: ">header", then rows of numbers. Four rows not of four numbers
// each are the bases' rows (JASPAR's layout); rows of four numbers are
// positions (GimmeMotifs' layout). A 4 x 4 record is read the way whose
// positions have the closer totals, positions as rows when they tie.
bool readPfmMatrix(Reader &r, const MotifMatrix &m, int headerLine) {
  {
    std::vector<std::vector<double>> g;
    int firstRow = headerLine;
    while (!r.done() && (r.cur().text.empty() || r.cur().text[0] != '>')) {
      const Line &l = r.cur();
      r.at++;
      if (l.text.empty()) continue;
      if (otherFormatLine(l.text, kFormatPfm) >= 0) return r.fail(l.number, otherFormatMessage(l.text, ".pfm"));
      if (jasparRow(l.text)) return r.fail(l.number, "a JASPAR row in a .pfm file: a motif file holds one format");
      std::vector<double> v;
      std::string bad;
      if (!numbers(words(l.text), 0, &v, &bad)) return r.fail(l.number, "'" + bad + "' is not a count");
      if (!g.empty() && v.size() != g[0].size())
        return r.fail(l.number, "rows of " + std::to_string(g[0].size()) + " and " +
                                    std::to_string(v.size()) + " numbers");
      if (g.empty()) firstRow = l.number;
      g.push_back(v);
    }
    if (g.empty()) return r.fail(headerLine, "motif " + m.id + " has no matrix rows");
    bool positionsAsRows;
    if (g[0].size() == 4 && g.size() != 4)
      positionsAsRows = true;
    else if (g.size() == 4 && g[0].size() != 4)
      positionsAsRows = false;
    else if (g.size() == 4)
      positionsAsRows = spread(g, true) <= spread(g, false);
    else
      return r.fail(firstRow, "a .pfm matrix has four rows (one a base) or rows of four numbers (one a position)");
    std::vector<ProbColumn> rows;
    size_t w = positionsAsRows ? g.size() : g[0].size();
    for (size_t i = 0; i < w; i++) {
      ProbColumn c;
      for (size_t b = 0; b < 4; b++) c[b] = positionsAsRows ? g[i][b] : g[b][i];
      rows.push_back(c);
    }
    return addMotif(r, headerLine, m, rows, false);
  }
}

bool readPfm(Reader &r) {
  while (true) {
    MotifMatrix m;
    int headerLine;
    int got = readHeader(r, ".pfm", &m, &headerLine);
    if (got <= 0) return got == 0;
    if (!readPfmMatrix(r, m, headerLine)) return false;
  }
}

// The id of a matrix written without a header: its file's name, without
// folders and extensions of a letter or more (MA0139.1.pfm gives MA0139.1).
std::string idFromFileName(const char *file) {
  std::string s = file;
  s = s.substr(s.find_last_of('/') == std::string::npos ? 0 : s.find_last_of('/') + 1);
  for (const char *ext : {".gz", ".pfm", ".txt", ".jaspar", ".cm", ".pcm"})
    if (s.size() > strlen(ext) && s.compare(s.size() - strlen(ext), strlen(ext), ext) == 0)
      s.erase(s.size() - strlen(ext));
  return s.empty() || s == "-" ? "motif1" : s;
}

// A single .pfm matrix without a '>' header (JASPAR's download of one
// matrix): the rows, then nothing else.
bool readHeaderlessPfm(Reader &r) {
  MotifMatrix m;
  m.id = idFromFileName(r.file);
  int first = r.cur().number;
  if (!readPfmMatrix(r, m, first)) return false;
  if (!r.done()) return r.fail(r.cur().number, "a '>' header after a matrix without one");
  return true;
}

// TRANSFAC: two-letter line codes; AC and ID name the record, NA its factor,
// P0 (or PO) heads the matrix, numbered rows of counts follow, "//" ends the
// record. A record with neither an id nor a matrix (the VV header) is the
// file's own heading.
bool readTransfac(Reader &r) {
  MotifMatrix m;
  std::string ac, id, na, de;
  std::vector<ProbColumn> rows;
  bool matrix = false;
  int recordLine = 0;
  auto finish = [&](int line) {
    if (ac.empty() && id.empty() && !matrix) return true;
    // A record without AC or ID (a peer's output) is named by its
    // description, else by its number in the file: never an empty id.
    m.id = !ac.empty() ? ac : !id.empty() ? id : !de.empty() ? de : "motif" + std::to_string(r.out->size() + 1);
    m.name = !na.empty() ? na : !ac.empty() && id != ac ? id : "";
    if (!matrix) return r.fail(line, "record " + m.id + " has no P0 matrix");
    bool ok = addMotif(r, recordLine, m, rows, false);
    m = MotifMatrix();
    ac.clear(), id.clear(), na.clear(), de.clear(), rows.clear();
    matrix = false;
    return ok;
  };
  for (; !r.done(); r.at++) {
    const Line &l = r.cur();
    if (l.text.empty()) continue;
    std::vector<std::string> ws = words(l.text);
    const std::string &code = ws[0];
    if (recordLine == 0) recordLine = l.number;
    if (code == "//") {
      if (!finish(l.number)) return false;
      recordLine = 0;
    } else if (code == "AC" && ws.size() > 1) {
      ac = ws[1];
    } else if (code == "ID" && ws.size() > 1) {
      id = ws[1];
    } else if (code == "DE" && ws.size() > 1) {
      de = ws[1];
    } else if (otherFormatLine(l.text, kFormatTransfac) >= 0 || jasparRow(l.text)) {
      return r.fail(l.number, jasparRow(l.text) ? "a JASPAR row in a TRANSFAC file: a motif file holds one format"
                                                : otherFormatMessage(l.text, "TRANSFAC"));
    } else if (code == "NA" && ws.size() > 1) {
      na = l.text.substr(2);
      na.erase(0, na.find_first_not_of(" \t"));
    } else if (isdigit((unsigned char)code[0])) {
      return r.fail(l.number, "a matrix row outside a P0 matrix");
    } else if (code == "P0" || code == "PO") {
      if (matrix) return r.fail(l.number, "a second P0 matrix in one record");
      std::string letters;
      for (size_t i = 1; i < ws.size(); i++) letters += ws[i];
      if (letters.compare(0, 4, "ACGT") != 0) return r.fail(l.number, "a P0 line names the bases A C G T");
      matrix = true;
      while (r.at + 1 < r.lines.size()) {
        const Line &row = r.lines[r.at + 1];
        std::vector<std::string> rw = words(row.text);
        if (rw.empty() || !isdigit((unsigned char)rw[0][0])) break;
        r.at++;
        char *end;
        long pos = strtol(rw[0].c_str(), &end, 10);
        if (*end != '\0' || pos != (long)rows.size() + 1)
          return r.fail(row.number, "matrix row " + rw[0] + " where row " + std::to_string(rows.size() + 1) +
                                        " is due");
        // Four counts; a consensus letter may follow.
        if (rw.size() == 6 && !isdigit((unsigned char)rw[5][0]) && rw[5][0] != '.') rw.pop_back();
        std::vector<double> v;
        std::string bad;
        if (!numbers(rw, 1, &v, &bad)) return r.fail(row.number, "'" + bad + "' is not a count");
        if (v.size() != 4) return r.fail(row.number, "a matrix row needs 4 counts, not " + std::to_string(v.size()));
        rows.push_back({v[0], v[1], v[2], v[3]});
      }
    }
  }
  return finish(r.lines.empty() ? 1 : r.lines.back().number);
}

// A HOMER header's fields: split at tabs, or at blanks where a header was
// written without tabs.
std::vector<std::string> homerFields(const std::string &t) {
  if (t.find('\t') == std::string::npos) return words(t.substr(1));
  std::vector<std::string> fields;
  size_t start = 1;
  while (true) {
    size_t tab = t.find('\t', start);
    fields.push_back(t.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

bool isConsensus(const std::string &w) {
  if (w.empty()) return false;
  for (char c : w)
    if (!strchr("ACGTRYSWKMBDHVN", toupper((unsigned char)c))) return false;
  return true;
}

// HOMER: ">consensus<TAB>name<TAB>log-odds threshold...", then rows of four
// probabilities. The name field is the motif's id, its factor the name.
bool readHomer(Reader &r) {
  while (true) {
    r.skipBlank();
    if (r.done()) return true;
    const Line &h = r.cur();
    if (otherFormatLine(h.text, kFormatHomer) >= 0) return r.fail(h.number, otherFormatMessage(h.text, "HOMER"));
    if (h.text[0] != '>') return r.fail(h.number, "a HOMER motif starts with a '>' header");
    std::vector<std::string> fields = homerFields(h.text);
    double threshold;
    if (fields.size() < 3 || fields[1].empty())
      return r.fail(h.number, "a HOMER header holds the consensus, the name and the threshold, tab-separated");
    if (!number(fields[2], &threshold))
      return r.fail(h.number, "the HOMER threshold field '" + fields[2] + "' is not a number");
    MotifMatrix m;
    m.id = fields[1];
    m.name = homerShortName(fields[1]);
    if (m.name == m.id) m.name.clear();
    r.at++;
    std::vector<ProbColumn> rows;
    while (!r.done() && (r.cur().text.empty() || r.cur().text[0] != '>')) {
      const Line &l = r.cur();
      r.at++;
      if (l.text.empty()) continue;
      if (otherFormatLine(l.text, kFormatHomer) >= 0) return r.fail(l.number, otherFormatMessage(l.text, "HOMER"));
      ProbColumn c;
      if (!probabilityRow(r, l, &c)) return false;
      rows.push_back(c);
    }
    if (!addMotif(r, h.number, m, rows, true)) return false;
  }
}

// A HOMER header: a consensus, then a name and a threshold field, at tabs;
// a header with blanks in place of tabs is one when its first row holds
// probabilities (a .pfm's rows hold counts).
bool isHomerHeader(const std::string &t, const std::string &row) {
  std::vector<std::string> fields = homerFields(t);
  if (fields.size() < 3 || !isConsensus(fields[0])) return false;
  if (t.find('\t') != std::string::npos) return true;
  std::vector<double> v;
  std::string bad;
  if (!numbers(words(row), 0, &v, &bad) || v.size() != 4) return false;
  return std::fabs(v[0] + v[1] + v[2] + v[3] - 1) <= kProbabilityTolerance;
}

// A NUL byte is in no text file: the file is refused at once, not read on.
std::string nulMessage(const char *name, const std::string &text, size_t at) {
  size_t line = 1 + (size_t)std::count(text.begin(), text.begin() + (long)at, '\n');
  return "Motif file " + std::string(name) + " line " + std::to_string(line) +
         ": a NUL byte, not text: this is not a motif file.";
}

}  // namespace

bool parseMotifText(const std::string &text, const char *name, std::vector<MotifMatrix> *out,
                    std::string *error, MotifFormat *format) {
  Reader r;
  r.file = name;
  size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    *error = nulMessage(name, text, nul);
    out->clear();
    return false;
  }
  // A byte-order mark (editors on Windows write one) is passed over.
  bool bom = text.compare(0, 3, "\xef\xbb\xbf") == 0;
  r.lines = splitLines(bom ? text.substr(3) : text);
  r.out = out;
  out->clear();
  r.skipBlank();
  bool ok;
  MotifFormat f;
  if (r.done()) {
    *error = "Motif file " + std::string(name) + " holds no motif.";
    return false;
  }
  const std::string &t = r.cur().text;
  bool transfac = false;
  for (const Line &l : r.lines)
    if (startsWith(l.text, "P0") || startsWith(l.text, "PO")) transfac = true;
  if (startsWith(t, "MEME version")) {
    f = kFormatMeme;
    ok = readMeme(r);
  } else if (t[0] == '>') {
    size_t next = r.at + 1;
    while (next < r.lines.size() && r.lines[next].text.empty()) next++;
    const std::string row = next < r.lines.size() ? r.lines[next].text : "";
    if (isHomerHeader(t, row)) {
      f = kFormatHomer;
      ok = readHomer(r);
    } else if (!row.empty() && kBaseCode.code[(unsigned char)row[0]] < 4) {
      f = kFormatJaspar;
      ok = readJaspar(r);
    } else {
      f = kFormatPfm;
      ok = readPfm(r);
    }
  } else if (isdigit((unsigned char)t[0]) || t[0] == '.') {
    f = kFormatPfm;
    ok = readHeaderlessPfm(r);
  } else if (transfac && (t.size() == 2 || isBlank(t[2]) || startsWith(t, "//"))) {
    f = kFormatTransfac;
    ok = readTransfac(r);
  } else {
    return r.fail(r.cur().number, "not a motif file of a known format (MEME, JASPAR, .pfm, TRANSFAC, HOMER)"),
           *error = r.error, false;
  }
  if (format) *format = f;
  if (!ok) {
    *error = r.error;
    out->clear();
    return false;
  }
  if (out->empty()) {
    *error = "Motif file " + std::string(name) + " holds no motif.";
    return false;
  }
  return true;
}

bool readMotifFile(const char *name, std::vector<MotifMatrix> *out, std::string *error) {
  FILE *f = openBlockStream(name);
  if (!f) {
    *error = "Can't open motif file " + std::string(name) + ".";
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n;
  // Read whole: an endless or far too large file stops at half the memory
  // a run may take.
  const uint64_t most = memoryLimit() / 2;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    // Stopped at the first NUL: /dev/zero, a binary file.
    if (memchr(buf, '\0', n)) {
      text.append(buf, n);
      fclose(f);
      *error = nulMessage(name, text, text.find('\0'));
      return false;
    }
    text.append(buf, n);
    if (text.size() >= most) {
      fclose(f);
      *error = "Motif file " + std::string(name) + " is too large to be held in memory: " + memoryText(most) +
               " of it were read, half of the memory this run may take, before its end.";
      return false;
    }
  }
  bool bad = ferror(f);
  fclose(f);
  if (bad) {
    *error = "Can't read motif file " + std::string(name) + ".";
    return false;
  }
  return parseMotifText(text, name, out, error);
}
