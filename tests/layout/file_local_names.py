#!/usr/bin/env python3
"""What a source file keeps to itself has internal linkage.

A struct, class, union or enum defined at namespace scope in a .cpp, or a
function defined there without `static`, has external linkage: two files
that each define a `Line` of their own then break the one-definition rule
without a word from the linker (their inline members are merged), and two
helpers of one name fail the link only when both objects are pulled in.
So every such definition in common/, builder/, finder/ and the unit tests
(whose files link into one binary a library) either sits in an anonymous
namespace (functions may be `static` instead) or is part of an interface:
its name is declared in a header of the tree. GoogleTest's macros and
fixtures are left to GoogleTest, which refuses a suite name used twice.

  python3 file_local_names.py SOURCE_ROOT
  python3 file_local_names.py --self-test   (each kind of name is caught)
"""
import os
import re
import sys

FOLDERS = ["common", "builder", "finder", "tests/unit", "tests/support"]

TOKEN = re.compile(r'[A-Za-z_]\w*|::|->|\[\[|\]\]|""|\S')
KINDS = {"struct", "class", "union", "enum"}
QUALIFIERS = {"const", "noexcept", "override", "final", "volatile", "&", "&&"}


def strip(text):
    """The text without comments, literals' contents and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # a directive, with its continuation lines
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            delim_end = text.find("(", i + 2)
            delim = text[i + 2:delim_end]
            end = text.find(")" + delim + '"', delim_end)
            i = n if end < 0 else end + len(delim) + 2
            out.append('""')
            continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            continue
        out.append(c)
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        i += 1
    return "".join(out)


def tokens(text):
    return TOKEN.findall(strip(text))


def skip_angles(toks, i):
    """The index after the template argument list that opens at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i] == "<":
            depth += 1
        elif toks[i] == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def without_attributes(words):
    """The words without __attribute__((...)), alignas(...) and [[...]]."""
    out = []
    i = 0
    while i < len(words):
        if words[i] in ("__attribute__", "alignas") and i + 1 < len(words) and words[i + 1] == "(":
            depth = 0
            i += 1
            while i < len(words):
                depth += {"(": 1, ")": -1}.get(words[i], 0)
                i += 1
                if depth == 0:
                    break
        elif words[i] == "[[":
            while i < len(words) and words[i] != "]]":
                i += 1
            i += 1
        else:
            out.append(words[i])
            i += 1
    return out


def classify(stmt):
    """(kind, name) of the definition whose body follows the statement:
    kind is "namespace", "anonymous", "type", "function", "static" or
    "other"; name is None where there is none to check."""
    if not stmt:
        return "other", None
    if stmt[0] == "namespace":
        return ("namespace", None) if len(stmt) > 1 else ("anonymous", None)
    if stmt[0] == "extern" and len(stmt) == 2 and stmt[1] == '""':
        return "namespace", None
    i = 0
    while i < len(stmt) and stmt[i] == "template":
        i = skip_angles(stmt, i + 1)
    words = stmt[i:]
    if words and words[0] == "typedef":
        words = words[1:]
    if "testing" in words:
        return "other", None  # a GoogleTest fixture
    if words and words[0] in KINDS and "=" not in words and "(" not in words:
        j = 1
        if words[0] == "enum" and j < len(words) and words[j] in ("class", "struct"):
            j += 1
        while j < len(words) and words[j] == "[[":
            j = words.index("]]", j) + 1
        if j < len(words) and re.match(r"[A-Za-z_]\w*$", words[j]) and words[j] != "final":
            if j + 1 < len(words) and words[j + 1] == "::":
                return "other", None  # a nested class defined outside its own
            return "type", words[j]
        return "other", None
    words = without_attributes(words)
    # A function body follows a parameter list, perhaps with qualifiers or a
    # trailing return type after it.
    depth_angle = 0
    first = None
    for k, t in enumerate(words):
        if t == "=":
            return "other", None
        if t == "<":
            depth_angle += 1
        elif t == ">":
            depth_angle -= 1
        elif t == "(" and depth_angle <= 0:
            first = k
            break
    if first is None or first == 0:
        return "other", None
    name = words[first - 1]
    if not re.match(r"[A-Za-z_]\w*$", name) or "operator" in words[:first]:
        return "other", None
    if first >= 2 and words[first - 2] == "::":
        return "other", None  # a member or a namespace's function, declared with it
    if "static" in words[:first]:
        return "static", None
    return "function", name


def definitions(text):
    """(name, kind, anonymous) for each type or function defined at
    namespace scope."""
    found = []
    stack = []  # for each open brace: "namespace", "anonymous" or "body"
    stmt = []
    for t in tokens(text):
        inside_body = "body" in stack
        if t == "{":
            if inside_body:
                stack.append("body")
                continue
            kind, name = classify(stmt)
            stmt = []
            if kind in ("namespace", "anonymous"):
                stack.append(kind)
                continue
            stack.append("body")
            if name and kind in ("type", "function"):
                found.append((name, kind, "anonymous" in stack))
        elif t == "}":
            if stack:
                stack.pop()
            stmt = []
        elif t == ";":
            if not inside_body:
                stmt = []
        elif not inside_body:
            stmt.append(t)
    return found


def header_names(root):
    names = set()
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in files:
                if f.endswith(".h"):
                    with open(os.path.join(dirpath, f), encoding="utf-8") as fh:
                        names.update(t for t in tokens(fh.read()) if re.match(r"[A-Za-z_]\w*$", t))
    return names


def problems(rel, text, declared):
    out = []
    for name, kind, anonymous in definitions(text):
        if anonymous or name in declared or name == "main" or re.match(r"[A-Z_]+$", name):
            continue
        what = "function" if kind == "function" else "type"
        out.append("%s: %s %s is at namespace scope: put it in an anonymous namespace%s" %
                   (rel, what, name, " or make it static" if kind == "function" else ""))
    return out


def check(root):
    declared = header_names(root)
    failures = []
    for folder in FOLDERS:
        for dirpath, _, files in sorted(os.walk(os.path.join(root, folder))):
            for f in sorted(files):
                if f.endswith(".cpp"):
                    path = os.path.join(dirpath, f)
                    rel = os.path.relpath(path, root)
                    with open(path, encoding="utf-8") as fh:
                        failures += problems(rel, fh.read(), declared)
    for line in failures:
        print(line)
    return 1 if failures else 0


def self_test():
    declared = {"shared", "Public"}
    cases = [
        # (source, the names that must be reported)
        ("struct Line { int n; };", {"Line"}),
        ("namespace {\nstruct Line { int n; };\n}", set()),
        ("struct Public { int n; };", set()),
        ("class Reader : public Base {\n void f() { struct Inner {}; }\n};", {"Reader"}),
        ("enum class Mode : int { A, B };", {"Mode"}),
        ("template <typename T> struct Box { T t; };", {"Box"}),
        ("int helper(int a) { return a; }", {"helper"}),
        ("static int helper(int a) { return a; }", set()),
        ("inline int helper(int a) { return a; }", {"helper"}),
        ("int shared(int a) { return a; }", set()),
        ("namespace {\nint helper(int a) { return a; }\n}\nint shared() { return helper(1); }", set()),
        ("namespace tolvex {\nstruct Line {};\n}", {"Line"}),
        ("int Reader::count() const { return 1; }", set()),
        ("bool operator<(const A &a, const A &b) { return a.x < b.x; }", set()),
        ("const int kTable[] = {1, 2};\nstruct T2 { int x; };", {"T2"}),
        ("static const char *names[] = {\"a{\", \"}\"};\nint late() { return 0; }", {"late"}),
        ("// struct Commented {\n/* int gone() { */ int kept() { return '{'; }", {"kept"}),
        ("#define BLOCK(x) struct x {};\nint z;", set()),
        ("std::vector<int> made(std::vector<int> v) { return v; }", {"made"}),
        ("template <class F> void each(F f) { f(); }", {"each"}),
        ("auto lambda = [](int a) { return a; };", set()),
        ("struct Fwd;\nstruct Fwd { int x; };", {"Fwd"}),
        ("__attribute__((target(\"avx2\"))) inline int wide(int a) { return a; }", {"wide"}),
        ("[[noreturn]] static void stop() { throw 1; }\n[[nodiscard]] int kept() { return 1; }", {"kept"}),
        ("extern \"C\" {\nint c_side() { return 0; }\n}", {"c_side"}),
        ("class Fixture : public ::testing::Test {};\nTEST_F(Fixture, Runs) { EXPECT_TRUE(true); }", set()),
        ("TEST(Suite, Name) {\n  struct Row { int a; };\n}\nstruct Case { int a; };", {"Case"}),
    ]
    failures = 0
    for source, want in cases:
        got = {p.split(" ")[2] for p in problems("x.cpp", source, declared)}
        if got != want:
            print("self-test: %r: reported %s, expected %s" % (source, sorted(got), sorted(want)))
            failures += 1
    print("self-test: %d of %d cases as expected" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(check(sys.argv[1]))
