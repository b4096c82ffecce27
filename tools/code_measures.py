#!/usr/bin/env python3
"""Prints two measures of the program's sources: its mutable global state and
its largest functions.

(a) Namespace-scope mutable variables, in all and per file. Counted are the
    variables a file defines at namespace scope (the global namespace, named
    and anonymous namespaces, extern "C" blocks), `static` and `inline` ones
    included, and the static data members classes declare. Not counted: what
    is `constexpr`, or `const` at its top level (a `const char*` is a mutable
    pointer and counts, a `const char* const` does not); `extern`
    declarations (the definition elsewhere counts once); references (they
    name another variable); function-local statics; and out-of-class
    definitions of static members (their declaration in the class counts).
    Each declarator counts once, an array as one variable.
(b) The five largest functions by lines, from the first line of the
    signature to the closing brace; a lambda counts as part of the function
    around it, a member function defined in its class as a function.

The parser is a heuristic, no C++ front end: comments, string and character
literals and preprocessor lines are blanked; braces are then classed as a
namespace, a class (class, struct, union, enum), a function body (the
statement before it ends in a parameter list, optionally followed by
qualifiers, a trailing return type or a constructor's initialiser list) or an
initialiser (anything else, such as `= {` or `name{`). A statement at
namespace or class scope ending in `;` is a declaration; one with a
parameter list before any `=` is a function, unless the list is a function
pointer's `(*name)` (the first parenthesis of the statement), which is a
variable. Macros that hide braces or
semicolons would confuse it; the project has none.

Usage: tools/code_measures.py [source root]   (default: src)
"""
import re
import sys
from pathlib import Path

SKIP_WORDS = ("using", "typedef", "friend", "static_assert", "extern", "namespace",
              "template class", "template struct", "return", "goto", "case", "default")
CLASS_HEAD = re.compile(r"^(?:template\s*<.*>\s*)?(class|struct|union|enum)\b(?!.*=)", re.S)
NAMESPACE_HEAD = re.compile(r"^(?:inline\s+)?namespace\b[^=]*$|^extern\s*\"C\"\s*$", re.S)
ACCESS = re.compile(r"^(?:public|private|protected)\s*:(?!:)\s*")
FUNCTION_POINTER = re.compile(r"\(\s*[*&]\s*(?:const\s+)?(\w+)\s*\)\s*\(")


def blank(text):
    """The text with comments, literals and preprocessor lines as spaces (newlines kept)."""
    out, i, n = [], 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#" :
            end = i
            while end < n and (text[end] != "\n" or text[end - 1] == "\\"):
                end += 1
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def top_level(text):
    """The text with everything inside (), [], <> of templates and {} removed."""
    depth, out = 0, []
    for c in text:
        if c in "([{":
            if depth == 0:
                out.append(c)
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                out.append(c)
        elif depth == 0:
            out.append(c)
    return "".join(out)


def split_declarators(text):
    """Splits a declaration at its top-level commas (not inside (), [], {}, <>)."""
    parts, depth, angle, current = [], 0, 0, []
    for c in text:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and depth == 0:
            angle += 1
        elif c == ">" and depth == 0 and angle > 0:
            angle -= 1
        if c == "," and depth == 0 and angle == 0:
            parts.append("".join(current))
            current = []
        else:
            current.append(c)
    parts.append("".join(current))
    return parts


def is_const(declaration):
    """Whether a declaration's object is const at its top level."""
    words = declaration.split("=")[0]
    if re.search(r"\bconstexpr\b", words):
        return True
    if not re.search(r"\bconst\b", words):
        return False
    last_pointer = max(words.rfind("*"), words.rfind("&"))
    return last_pointer < 0 or re.search(r"\bconst\b", words[last_pointer:]) is not None


def variables_in(statement, in_class):
    """The names of the mutable variables a namespace- or class-scope statement defines."""
    text = ACCESS.sub("", " ".join(statement.split()))
    if not text or any(text == w or text.startswith(w + " ") or text.startswith(w + "<")
                       for w in SKIP_WORDS):
        return []
    if text.startswith("template"):
        return []
    if in_class and not re.search(r"\bstatic\b", text):
        return []
    if CLASS_HEAD.match(text) and "{" not in text:
        return []   # a forward declaration or an opaque enum
    head = text.split("=")[0]
    pointer = FUNCTION_POINTER.match(head, max(head.find("("), 0))
    if not pointer and "(" in top_level(head):
        return []   # a function declaration
    if "operator" in head:
        return []
    names = []
    first = True
    for part in split_declarators(text):
        declaration = part.split("=")[0]
        pointer = FUNCTION_POINTER.match(declaration, max(declaration.find("("), 0))
        if pointer:
            name = pointer.group(1)
        else:
            bare = re.sub(r"\[.*?\]|\{.*\}", "", declaration).strip()
            match = re.search(r"([\w:]+)\s*$", bare)
            if not match:
                continue
            name = match.group(1)
            if re.search(r"&\s*" + re.escape(name) + r"\s*$", bare) and "&&" not in bare:
                continue   # a reference
        if "::" in name:
            continue       # an out-of-class definition of a static member
        if first and len(re.findall(r"[\w:]+", re.sub(r"<.*>", "", declaration))) < 2:
            break          # no type before the name: not a declaration
        if is_const(part if first else text.split(",")[0].split("=")[0] + part):
            first = False
            continue
        names.append(name)
        first = False
    return names


def function_name(statement):
    text = ACCESS.sub("", " ".join(statement.split()))
    text = re.sub(r"\)\s*(?:noexcept\s*)?(?<!:):(?!:).*$", ")", text)  # constructor initialisers
    match = re.search(r"([~\w:]+(?:\s*operator\s*\S+?)?)\s*\(", text)
    return match.group(1) if match else text[:40]


def is_function_head(statement):
    text = " ".join(statement.split())
    text = ACCESS.sub("", text)
    if not text or "=" in top_level(text.split("(")[0]):
        return False
    if re.match(r"^(?:if|for|while|switch|catch|do|else|try)\b", text):
        return False
    # parameters, then qualifiers, a trailing return or an initialiser list
    return re.search(r"\)\s*(?:const|noexcept|override|final|mutable|->[^{]*|\s)*(?::.*)?$",
                     text, re.S) is not None and "(" in text


def measure_file(path, name):
    text = blank(path.read_text(errors="replace"))
    variables, functions = [], []
    # scope stack: "namespace" or "class"; function bodies and initialisers are skipped
    scopes = []
    statement, statement_line = [], None
    i, n, line = 0, len(text), 1

    def skip_braces(start):
        """Index after the brace that closes the one at start, and the lines passed."""
        depth, j, lines = 0, start, 0
        while j < n:
            if text[j] == "{":
                depth += 1
            elif text[j] == "}":
                depth -= 1
                if depth == 0:
                    return j + 1, lines
            elif text[j] == "\n":
                lines += 1
            j += 1
        return n, lines

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            if statement:
                statement.append(" ")
            i += 1
            continue
        if c.isspace() and not statement:
            i += 1
            continue
        if statement_line is None and not c.isspace():
            statement_line = line
        in_class = bool(scopes) and scopes[-1] == "class"
        if c == "{":
            head = "".join(statement).strip()
            plain = ACCESS.sub("", " ".join(head.split()))
            if NAMESPACE_HEAD.match(plain):
                scopes.append("namespace")
                statement, statement_line = [], None
                i += 1
            elif CLASS_HEAD.match(plain):
                scopes.append("class")
                # the rest of the statement (a variable after the class body) follows its }
                statement, statement_line = ["struct "], None
                i += 1
            elif is_function_head(plain):
                end, lines = skip_braces(i)
                functions.append((line + lines - statement_line + 1, function_name(plain),
                                  f"{name}:{statement_line}"))
                line += lines
                statement, statement_line = [], None
                i = end
            else:
                end, lines = skip_braces(i)
                statement.append(text[i:end].replace("\n", " "))
                line += lines
                i = end
            continue
        if c == "}":
            if scopes:
                kind = scopes.pop()
                if kind == "namespace":
                    statement, statement_line = [], None
                else:
                    statement = ["struct {} "]   # a declarator may follow
            i += 1
            continue
        if c == ";":
            names = variables_in("".join(statement), in_class)
            variables.extend((variable, f"{name}:{statement_line}") for variable in names)
            statement, statement_line = [], None
            i += 1
            continue
        statement.append(c)
        i += 1
    return variables, functions


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    all_variables, all_functions, per_file = [], [], []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        variables, functions = measure_file(path, path.relative_to(root))
        all_variables += variables
        all_functions += functions
        if variables:
            per_file.append((len(variables), path.relative_to(root)))
    print(f"namespace-scope mutable variables: {len(all_variables)}")
    for count, path in sorted(per_file, key=lambda item: (-item[0], str(item[1]))):
        print(f"  {count:4d}  {path}")
    print("largest functions (lines):")
    for lines, name, place in sorted(all_functions, key=lambda item: -item[0])[:5]:
        print(f"  {lines:4d}  {name}  ({place})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
