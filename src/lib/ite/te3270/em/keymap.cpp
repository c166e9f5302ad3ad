// The key map language: a hand-written lexer and parser over the whole text
// (no recursion anywhere, so a hostile map file cannot exhaust the stack),
// and the prefix tree the keyboard walks byte by byte.
#include "keymap.h"

#include <cstddef>
#include <string>
#include <vector>

// The map used when the user names none: the control keys of an ASCII
// keyboard, ESC and a digit or symbol for the PF keys, ^P and a digit for
// the PA keys. The pieces are joined without separators.
const char kGenericKeyMap[] =
    "generic { clear = '^z'; flinp = '^x'; enter = '^m'; delete = '^d' | '^?';"
    "       synch = '^r'; reshow = '^v'; eeof = '^e'; tab = '^i';"
    "       btab = '^b'; nl = '^n'; left = '^h'; right = '^l';"
    "       up = '^k'; down = '^j'; einp = '^w'; reset = '^t';"
    "       xoff = '^s'; xon = '^q'; escape = '^c'; ferase = '^u';"
    "\t\t fm = '^y';"
    "       insrt = '\\E ';"
    "       pa1 = '^p1'; pa2 = '^p2'; pa3 = '^p3';"
    "       pfk1 = '\\E1'; pfk2 = '\\E2'; pfk3 = '\\E3'; pfk4 = '\\E4';"
    "       pfk5 = '\\E5'; pfk6 = '\\E6'; pfk7 = '\\E7'; pfk8 = '\\E8';"
    "       pfk9 = '\\E9'; pfk10 = '\\E0'; pfk11 = '\\E-'; pfk12 = '\\E=';"
    "       pfk13 = '\\E!'; pfk14 = '\\E@'; pfk15 = '\\E#'; pfk16 = '\\E$';"
    "       pfk17 = '\\E%'; pfk18 = '\\E\\^'; pfk19 = '\\E&'; pfk20 = '\\E*';"
    "       pfk21 = '\\E('; pfk22 = '\\E)'; pfk23 = '\\E_'; pfk24 = '\\E+';"
    "}";

namespace {

constexpr int kHasChildren = -2;
constexpr int kNoEffect = -1;
constexpr unsigned char kEsc = 0x1B;

// ---------------------------------------------------------------- lexer

enum class Tok { Name, String, LBrace, RBrace, Equal, Bar, Semi, End, Bad };

struct Token {
    Tok kind = Tok::End;
    int line = 1;
    std::string text;   // a name, the bytes of a quoted string, or what is wrong
};

struct Lexer {
    const char* p;
    int line = 1;
};

bool IsNameChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsPrintable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// A byte as a message shows it: the character itself when printable.
std::string Describe(unsigned char c)
{
    static const char hex[] = "0123456789ABCDEF";
    if (IsPrintable(c))
        return std::string("'") + static_cast<char>(c) + "'";
    return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
}

void SkipSpaceAndComments(Lexer& lx)
{
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*lx.p);
        if (c == '\n') {
            lx.line++;
            lx.p++;
        } else if (IsSpace(c)) {
            lx.p++;
        } else if (c == '#') {
            while (*lx.p && *lx.p != '\n')
                lx.p++;
        } else {
            return;
        }
    }
}

// The control character "^c" stands for; "^?" is DEL.
unsigned char Control(unsigned char c)
{
    return c == '?' ? 0x7F : static_cast<unsigned char>(c & 0x1F);
}

// One quoted string, lx.p on its opening quote. A quote may not span lines:
// a forgotten closing quote is then reported where it was forgotten rather
// than at some later line where another quote happens to close it.
Token ReadQuoted(Lexer& lx)
{
    Token t;
    t.line = lx.line;
    t.kind = Tok::String;
    lx.p++;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*lx.p);
        if (c == '\0' || c == '\n') {
            t.kind = Tok::Bad;
            t.text = "unterminated quoted string";
            return t;
        }
        lx.p++;
        if (c == '\'')
            return t;
        if (c == '\\' || c == '^') {
            unsigned char n = static_cast<unsigned char>(*lx.p);
            if (n == '\0' || n == '\n') {
                t.kind = Tok::Bad;
                t.text = "unterminated quoted string";
                return t;
            }
            lx.p++;
            if (c == '^')
                c = Control(n);
            else if (n == 'E' || n == 'e')
                c = kEsc;
            else if (n == 'n')
                c = '\n';
            else if (n == 'r')
                c = '\r';
            else if (n == 't')
                c = '\t';
            else
                c = n;
        }
        if (t.text.size() >= static_cast<size_t>(kKeyMapMaxQuoted)) {
            t.kind = Tok::Bad;
            t.text = "quoted string longer than " + std::to_string(kKeyMapMaxQuoted) + " bytes";
            return t;
        }
        t.text.push_back(static_cast<char>(c));
    }
}

Token NextToken(Lexer& lx)
{
    SkipSpaceAndComments(lx);
    Token t;
    t.line = lx.line;
    unsigned char c = static_cast<unsigned char>(*lx.p);
    if (c == '\0') {
        t.kind = Tok::End;
        return t;
    }
    if (c == '\'')
        return ReadQuoted(lx);
    if (IsNameChar(c)) {
        const char* start = lx.p;
        while (IsNameChar(static_cast<unsigned char>(*lx.p)))
            lx.p++;
        t.kind = Tok::Name;
        t.text.assign(start, lx.p);
        return t;
    }
    lx.p++;
    switch (c) {
    case '{': t.kind = Tok::LBrace; break;
    case '}': t.kind = Tok::RBrace; break;
    case '=': t.kind = Tok::Equal; break;
    case '|': t.kind = Tok::Bar; break;
    case ';': t.kind = Tok::Semi; break;
    default:
        t.kind = Tok::Bad;
        t.text = "unexpected " + Describe(c);
        break;
    }
    return t;
}

// A name as a message quotes it; names have no length limit, messages do.
std::string Quote(const std::string& name)
{
    return "'" + (name.size() > 32 ? name.substr(0, 32) + "..." : name) + "'";
}

// What was found where something else was expected, for messages.
std::string Found(const Token& t)
{
    switch (t.kind) {
    case Tok::Name: return "name " + Quote(t.text);
    case Tok::String: return "quoted string";
    case Tok::LBrace: return "'{'";
    case Tok::RBrace: return "'}'";
    case Tok::Equal: return "'='";
    case Tok::Bar: return "'|'";
    case Tok::Semi: return "';'";
    case Tok::End: return "end of text";
    case Tok::Bad: break;
    }
    return t.text;
}

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// A sequence as a message shows it, in the notation of the map.
std::string Render(const std::string& seq)
{
    std::string out;
    for (size_t i = 0; i < seq.size() && out.size() < 40; ++i) {
        unsigned char c = static_cast<unsigned char>(seq[i]);
        if (c == kEsc) {
            out += "\\E";
        } else if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + 0x40);
        } else if (c == 0x7F) {
            out += "^?";
        } else if (IsPrintable(c) && c != '\\' && c != '^' && c != '\'') {
            out += static_cast<char>(c);
        } else if (IsPrintable(c)) {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.size() >= 40)
        out += "...";
    return out;
}

// ---------------------------------------------------------------- the tree

te3270state* FindAt(te3270state* level, unsigned char byte)
{
    for (; level; level = level->next)
        if (level->match == byte)
            return level;
    return nullptr;
}

// Frees a subtree and counts its nodes. The left-child/right-sibling tree is
// a binary tree: rotating each child up into the sibling chain flattens it
// in place, so no stack is needed however deep a sequence went.
int FreeTree(te3270state* n)
{
    int count = 0;
    while (n) {
        if (n->address) {
            te3270state* child = n->address;
            n->address = child->next;
            child->next = n;
            n = child;
        } else {
            te3270state* next = n->next;
            delete n;
            count++;
            n = next;
        }
    }
    return count;
}

struct Tree {
    te3270state* root = nullptr;
    int nodes = 0;
};

// Pastes one sequence into the tree. On success the level slot where its
// first new node went is appended to `made` (when it made any), so that the
// rest of a failing definition can be taken back.
bool Paste(Tree& tree, const std::string& seq, int result, std::vector<te3270state**>& made, std::string& why)
{
    te3270state** slot = &tree.root;
    size_t i = 0;
    // Along the bytes already in the tree: the keyboard must be able to tell
    // every sequence from every other one by the bytes alone, so none may
    // end inside another, and one sequence cannot mean two keys.
    for (; i < seq.size(); ++i) {
        te3270state* node = FindAt(*slot, static_cast<unsigned char>(seq[i]));
        if (!node)
            break;
        bool last = i + 1 == seq.size();
        if (!last) {
            if (node->result != kHasChildren) {
                why = "runs through the end of an earlier sequence";
                return false;
            }
            slot = &node->address;
            continue;
        }
        if (node->result == kHasChildren) {
            why = "is the start of an earlier sequence";
            return false;
        }
        if (node->result != result) {
            why = "is already bound to another key";
            return false;
        }
        return true;
    }
    // The rest is new. Counted first, so a refused sequence leaves no half
    // path (a node with result -2 but no children) behind.
    size_t need = seq.size() - i;
    if (need > static_cast<size_t>(kKeyMapMaxNodes - tree.nodes)) {
        why = "makes the map larger than " + std::to_string(kKeyMapMaxNodes) + " nodes";
        return false;
    }
    made.push_back(slot);
    for (; i < seq.size(); ++i) {
        bool last = i + 1 == seq.size();
        *slot = new te3270state{static_cast<unsigned char>(seq[i]), last ? result : kHasChildren, *slot, nullptr};
        tree.nodes++;
        slot = &(*slot)->address;
    }
    return true;
}

// Takes back what a failing definition pasted, newest first: each recorded
// node is then again the first of its level, where it was prepended.
void Unpaste(Tree& tree, std::vector<te3270state**>& made)
{
    for (size_t k = made.size(); k-- > 0;) {
        te3270state* node = *made[k];
        *made[k] = node->next;
        node->next = nullptr;
        tree.nodes -= FreeTree(node);
    }
    made.clear();
}

// ---------------------------------------------------------------- parser

struct Input {
    std::string bytes;
    int line;
};

struct Definition {
    std::string name;
    std::vector<Input> inputs;
};

struct Parser {
    Lexer lx;
    Token tok;
    std::string error;

    void advance() { tok = NextToken(lx); }

    bool fail(int line, const std::string& what)
    {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool failExpected(const char* what)
    {
        if (tok.kind == Tok::Bad)
            return fail(tok.line, tok.text);
        return fail(tok.line, std::string("expected ") + what + ", found " + Found(tok));
    }

    bool expect(Tok kind, const char* what)
    {
        if (tok.kind != kind)
            return failExpected(what);
        advance();
        return true;
    }

    // names "{": true when one of the names is `want`.
    bool parseEntryHead(const char* want, bool& chosen)
    {
        chosen = false;
        for (;;) {
            if (tok.kind != Tok::Name)
                return failExpected("an entry name");
            if (SameNameIgnoringCase(tok.text, want))
                chosen = true;
            advance();
            if (tok.kind != Tok::Bar)
                break;
            advance();
        }
        return expect(Tok::LBrace, "'{'");
    }

    // One input: quoted strings joined into one sequence.
    bool parseInput(Definition& def)
    {
        if (tok.kind != Tok::String)
            return failExpected("a quoted string");
        Input in{std::string(), tok.line};
        while (tok.kind == Tok::String) {
            in.bytes += tok.text;
            advance();
        }
        if (tok.kind == Tok::Bad)
            return fail(tok.line, tok.text);
        if (in.bytes.empty())
            return fail(in.line, "empty sequence for " + Quote(def.name));
        // Printable characters are typed into the screen; a sequence that
        // started with one would swallow them.
        unsigned char first = static_cast<unsigned char>(in.bytes[0]);
        if (IsPrintable(first))
            return fail(in.line, "sequence for " + Quote(def.name) + " starts with the printable character " +
                                     Describe(first));
        def.inputs.push_back(std::move(in));
        return true;
    }

    // name "=" input { "|" input } ";"; tok is on the name.
    bool parseDefinition(Definition& def)
    {
        def.name = tok.text;
        def.inputs.clear();
        advance();
        if (!expect(Tok::Equal, "'='"))
            return false;
        for (;;) {
            if (!parseInput(def))
                return false;
            if (tok.kind != Tok::Bar)
                break;
            advance();
        }
        return expect(Tok::Semi, "';'");
    }
};

// Binds every input of a definition, or none of them.
bool Bind(Parser& ps, Tree& tree, const Definition& def, KeyNameLookup lookup)
{
    int result = lookup ? lookup(def.name.c_str()) : kNoEffect;
    if (result < 0)
        result = kNoEffect;
    std::vector<te3270state**> made;
    for (const Input& in : def.inputs) {
        std::string why;
        if (!Paste(tree, in.bytes, result, made, why)) {
            Unpaste(tree, made);
            return ps.fail(in.line, "sequence '" + Render(in.bytes) + "' for " + Quote(def.name) + " " + why);
        }
    }
    return true;
}

// The definitions of one entry up to its "}"; built into `tree` when given.
bool ParseEntryBody(Parser& ps, Tree* tree, KeyNameLookup lookup)
{
    Definition def;
    for (;;) {
        if (ps.tok.kind == Tok::RBrace) {
            ps.advance();
            return true;
        }
        if (ps.tok.kind != Tok::Name)
            return ps.failExpected("a key name or '}'");
        if (!ps.parseDefinition(def))
            return false;
        if (tree && !Bind(ps, *tree, def, lookup))
            return false;
    }
}

std::string Printable(const char* s)
{
    std::string out;
    for (; *s && out.size() < 64; ++s)
        out += IsPrintable(static_cast<unsigned char>(*s)) ? *s : '?';
    return out;
}

} // namespace

te3270state* InitKeyTermCapControl(const char* text, const char* entryName, KeyNameLookup lookup,
                                   std::string* error)
{
    if (error)
        error->clear();
    if (!text || !entryName || !*entryName) {
        if (error)
            *error = "no key map text or entry name";
        return nullptr;
    }
    Parser ps{Lexer{text}, Token(), std::string()};
    ps.advance();
    Tree tree;
    bool found = false;
    while (!found && ps.error.empty()) {
        if (ps.tok.kind == Tok::End) {
            ps.error = "no key map entry named '" + Printable(entryName) + "'";
            break;
        }
        bool chosen = false;
        if (!ps.parseEntryHead(entryName, chosen))
            break;
        ParseEntryBody(ps, chosen ? &tree : nullptr, lookup);
        found = chosen;
    }
    if (error)
        *error = ps.error;
    return tree.root;
}

void CleanUpMapping(te3270state* root)
{
    FreeTree(root);
}

const te3270state* KeyMapFind(const te3270state* level, unsigned char byte)
{
    for (; level; level = level->next)
        if (level->match == byte)
            return level;
    return nullptr;
}
