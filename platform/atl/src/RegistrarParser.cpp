// RegistrarParser.cpp - reads a registrar script into keys and values. The
// whole script is read before anything is applied; any fault in it refuses
// the script.
#include "statreg.h"

#include <wchar.h>

namespace {

// Bounds the recursion in Keys, and with it that of the registry functions walking the result.
// Keys directly under a root are at depth 1, so 32 nested blocks are accepted and a 33rd is
// refused.
const int kMaxDepth = 32;

// Quoted text keeps its own kind, so a quoted '{' or 'val' is a name and not structure or a
// keyword.
struct Token {
    enum Kind { Word, Quoted, Open, Close, Equals };
    Kind kind;
    std::wstring text;
};

typedef std::vector<std::pair<std::wstring, std::wstring>> Replacements;

bool IsSpace(WCHAR c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Expands %NAME% at text[*pos] (which is '%') into out; false for an unknown
// or unterminated name.
bool Expand(const std::wstring& text, size_t* pos, const Replacements& replacements, std::wstring* out)
{
    // For %MODULE% starting at position 0 the closing sign is at 7, the name is the 6 characters
    // between, and *pos moves to 8. For %% the name is empty, which yields one percent sign.
    size_t end = text.find(L'%', *pos + 1);
    if (end == std::wstring::npos)
        return false;
    std::wstring name = text.substr(*pos + 1, end - *pos - 1);
    *pos = end + 1;
    if (name.empty()) {
        out->push_back(L'%');
        return true;
    }
    // Names match without regard to case, and the first match wins. The replacement is appended as
    // it is and not scanned again, so quotes, spaces or percent signs in a path stay plain text.
    for (const auto& r : replacements) {
        if (_wcsicmp(r.first.c_str(), name.c_str()) == 0) {
            out->append(r.second);
            return true;
        }
    }
    return false;
}

bool Tokenize(const std::wstring& text, const Replacements& replacements, std::vector<Token>* tokens)
{
    size_t pos = 0;
    while (pos < text.size()) {
        WCHAR c = text[pos];
        if (IsSpace(c)) {
            ++pos;
        } else if (c == L'\'') {
            Token token = { Token::Quoted, std::wstring() };
            ++pos;
            for (;;) {
                if (pos >= text.size())
                    return false;  // unterminated
                if (text[pos] == L'\'') {
                    // A doubled quote stands for one and the token goes on: 'It''s' gives It's. A
                    // single quote ends it.
                    if (pos + 1 < text.size() && text[pos + 1] == L'\'') {
                        token.text.push_back(L'\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                if (text[pos] == L'%') {
                    if (!Expand(text, &pos, replacements, &token.text))
                        return false;
                    continue;
                }
                token.text.push_back(text[pos++]);
            }
            tokens->push_back(token);
        } else {
            // Unquoted tokens end at white space, so {GUID} is a name and a
            // lone brace or equals sign is structure.
            Token token = { Token::Word, std::wstring() };
            // Only white space in the script ends the word. A quote inside it is an ordinary
            // character, and a replacement containing spaces still stays within one token.
            while (pos < text.size() && !IsSpace(text[pos])) {
                if (text[pos] == L'%') {
                    if (!Expand(text, &pos, replacements, &token.text))
                        return false;
                    continue;
                }
                token.text.push_back(text[pos++]);
            }
            // The whole word must match, so a=b is one word, while a = b is three tokens. The test
            // comes after expansion.
            if (token.text == L"{")
                token.kind = Token::Open;
            else if (token.text == L"}")
                token.kind = Token::Close;
            else if (token.text == L"=")
                token.kind = Token::Equals;
            tokens->push_back(token);
        }
    }
    return true;
}

// Recursive descent over the tokens, with m_next as the only position and no stepping back. The
// token list is held by reference and must outlive the parser. A false result can leave output
// half filled; CRegObject::Parse clears it.
class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : m_tokens(tokens), m_next(0) {}

    bool Script(std::vector<CRegScriptRoot>* roots)
    {
        while (m_next < m_tokens.size()) {
            CRegScriptRoot root;
            // The null owner makes Keys refuse a val directly under a root, where there is no
            // script key to hold it.
            if (!RootName(&root) || !Expect(Token::Open) || !Keys(&root.keys, NULL, 1))
                return false;
            roots->push_back(root);
        }
        return true;
    }

private:
    bool AtEnd() const { return m_next >= m_tokens.size(); }
    bool Peek(Token::Kind kind) const { return !AtEnd() && m_tokens[m_next].kind == kind; }
    // Moves on only when the kind matches, so it also serves to test for optional parts such as a
    // default value or a block.
    bool Expect(Token::Kind kind)
    {
        if (!Peek(kind))
            return false;
        ++m_next;
        return true;
    }
    bool IsWord(const wchar_t* word) const
    {
        return Peek(Token::Word) && _wcsicmp(m_tokens[m_next].text.c_str(), word) == 0;
    }
    bool Name(std::wstring* name)
    {
        if (!Peek(Token::Word) && !Peek(Token::Quoted))
            return false;
        *name = m_tokens[m_next++].text;
        // Empty names are refused because the registry functions can take an empty subkey name as
        // the parent key itself.
        return !name->empty();
    }

    bool RootName(CRegScriptRoot* root)
    {
        struct Root {
            const wchar_t* shortName;
            const wchar_t* longName;
            HKEY key;
        };
        static const Root kRoots[] = {
            { L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
            { L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER },
            { L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
            { L"HKU", L"HKEY_USERS", HKEY_USERS },
        };
        for (const Root& r : kRoots) {
            if (IsWord(r.shortName) || IsWord(r.longName)) {
                ++m_next;
                root->root = r.key;
                root->classesRoot = r.key == HKEY_CLASSES_ROOT;
                return true;
            }
        }
        return false;
    }

    // Keys (and, inside a key, its values) up to the closing brace.
    bool Keys(std::vector<CRegScriptKey>* keys, CRegScriptKey* owner, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        for (;;) {
            // Running out of tokens here means a closing brace is missing.
            if (AtEnd())
                return false;
            if (Expect(Token::Close))
                return true;
            if (IsWord(L"val")) {
                ++m_next;
                CRegScriptValue value;
                // The order matters: each call consumes its tokens in turn, giving val, name,
                // equals sign and data.
                if (!owner || !Name(&value.name) || !Expect(Token::Equals) || !Value(&value))
                    return false;
                owner->values.push_back(value);
                continue;
            }
            CRegScriptKey key;
            // At most one flag is taken; the next token is the name whatever it says, so NoRemove
            // Delete is a kept key called Delete. A key named like a flag or val and carrying no
            // flag must be quoted.
            if (IsWord(L"NoRemove")) {
                key.flag = CRegScriptKey::NoRemove;
                ++m_next;
            } else if (IsWord(L"ForceRemove")) {
                key.flag = CRegScriptKey::ForceRemove;
                ++m_next;
            } else if (IsWord(L"Delete")) {
                key.flag = CRegScriptKey::Delete;
                ++m_next;
            }
            if (!Name(&key.name))
                return false;
            if (Expect(Token::Equals)) {
                key.hasDefault = true;
                if (!Value(&key.defaultValue))
                    return false;
            }
            // The block is optional. The nested call adds values to the local key through its
            // owner pointer, so the key is copied into the list only once its block is complete.
            if (Expect(Token::Open) && !Keys(&key.subkeys, &key, depth + 1))
                return false;
            keys->push_back(key);
        }
    }

    bool Value(CRegScriptValue* value)
    {
        if (!Peek(Token::Word) || m_tokens[m_next].text.size() != 1)
            return false;
        value->type = (WCHAR)towlower(m_tokens[m_next++].text[0]);
        // The data must be quoted for every type: d '1' is accepted and d 1 is not.
        if (!Peek(Token::Quoted))
            return false;
        value->text = m_tokens[m_next++].text;
        switch (value->type) {
        case L's': return true;
        case L'd': return Number(value->text, &value->number);
        case L'b': return HexBytes(value->text, &value->bytes);
        default: return false;
        }
    }

    static bool Number(const std::wstring& text, DWORD* number)
    {
        // Without this test an empty text would pass as zero, since the conversion would stop at
        // once on the NUL.
        if (text.empty())
            return false;
        wchar_t* end = NULL;
        unsigned long long parsed = wcstoull(text.c_str(), &end, 0);
        // Refuses trailing characters, a leading minus, which wcstoull would wrap to a large
        // number, and values beyond 32 bits: 4294967295 passes and 4294967296 does not.
        if (*end != L'\0' || text[0] == L'-' || parsed > 0xFFFFFFFFull)
            return false;
        *number = (DWORD)parsed;
        return true;
    }

    static int HexDigit(WCHAR c)
    {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        return -1;
    }

    static bool HexBytes(const std::wstring& text, std::vector<BYTE>* bytes)
    {
        // Two digits make a byte, so an odd count is refused. '0aFF' gives the bytes 10 and 255;
        // an empty text gives a value with no data.
        if (text.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < text.size(); i += 2) {
            int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes->push_back((BYTE)(high * 16 + low));
        }
        return true;
    }

    const std::vector<Token>& m_tokens;
    size_t m_next;
};

}  // namespace

HRESULT CRegObject::Parse(LPCOLESTR script, std::vector<CRegScriptRoot>* roots) const
{
    if (script == NULL || roots == NULL)
        return E_POINTER;
    roots->clear();
    std::vector<Token> tokens;
    // The parser runs only if the tokens are sound. Either failure empties roots, so callers never
    // see part of a script.
    if (!Tokenize(script, m_replacements, &tokens) || !Parser(tokens).Script(roots)) {
        roots->clear();
        return DISP_E_EXCEPTION;
    }
    return S_OK;
}
