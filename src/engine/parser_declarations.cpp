// Declaration rules of the layout parser: unit parts, the const, type, var, label, uses and
// exports sections, type expressions, records and objects, subprogram headings and bodies, and
// the structured values of typed constants.
//
// Inside a section In Declaration List is on, so the line builder breaks no line by itself: the
// rules end the lines, normally one declaration per line.
#include "engine/parser.h"

#include <string>

#include "engine/engine_state.h"
#include "options/settings.h"
#include "scanner/scanner.h"

namespace pellux {

namespace {

// Directive words may serve as names.
bool IsName(TokenKind k) { return k == kIdentifier || (k >= kAbsolute && k <= kVirtual); }

constexpr TokenSet kTypeEnd{kEnd, kRParen, kSemicolon, kEqual};

}  // namespace

void Parser::ParseInterfacePart() {
    NewLine();
    inInterface = true;
    inDeclarations = true;
    Pass();
    NewLine();
}

// The output shows a blank line, a break line, "implementation" alone and a blank line.
void Parser::ParseImplementationPart() {
    AddSymbol(Current(), kImplementation);
    if (Aborted()) return;
    NewLine();
    inInterface = false;
    inDeclarations = true;
    BlankLinesFor(kImplementation, Side::before);
    WriteBreakLine();
    Pass();
    NewLine();
    BlankLinesFor(kImplementation, Side::after);
}

// const Name = value; Name: Type = structured value;
void Parser::ParseConstSection() {
    Pass();  // const
    while (IsName(Kind()) && !Aborted()) {
        PushConstruct(kConst);
        inDeclarationList = true;
        AddSymbol(Current(), kConst);
        SkipTo(TokenSet{kColon, kEqual}, kStructureWords);  // the name
        if (Aborted()) return;
        const bool typed = Kind() == kColon;
        if (typed) {
            Pass();
            ParseTypeExpression();
            if (Aborted()) return;
        }
        Pass();  // =
        // Only a typed constant holds a structured value; in `Mask = (1 shl 4) - 1;` the
        // bracket starts an expression.
        if (typed) {
            ParseConstValue();
        } else {
            ParseConstElement();
        }
        if (Aborted()) return;
        SkipTo(TokenSet{kSemicolon}, kStructureWords);
        if (Aborted()) return;
        Pass();
        NewLine();
        PopConstruct();
    }
    inDeclarationList = false;
}

void Parser::ParseVarSection() {
    Pass();  // var
    while (IsName(Kind()) && !Aborted()) {
        ExpectNot(kSymbolKinds);
        if (Aborted()) return;
        PushConstruct(kVar);
        inDeclarationList = true;
        ParseVariableGroup();
        if (Aborted()) return;
        Pass();  // ;
        NewLine();
        PopConstruct();
    }
    inDeclarationList = false;
}

// a, b, c: Type  (variables and record fields)
void Parser::ParseVariableGroup() {
    for (;;) {
        ExpectNot(kSymbolKinds);
        if (Aborted()) return;
        AddSymbol(Current(), kVar);
        if (Aborted()) return;
        Pass();  // the name
        if (Kind() == kColon) break;
        if (Kind() != kComma) {
            AbortUnexpected();
            return;
        }
        Pass();  // ,
    }
    Pass();  // :
    ParseTypeExpression();
}

void Parser::ParseLabelSection() {
    Pass();  // label
    while (IsName(Kind()) || Kind() == kNumLit) {
        if (Aborted()) return;
        PushConstruct(kLabel);
        inDeclarationList = true;
        for (;;) {
            if (Aborted()) return;
            AddSymbol(Current(), kLabel);
            if (Aborted()) return;
            Pass();  // the label
            if (Kind() == kSemicolon) break;
            if (Kind() != kComma) {
                AbortUnexpected();
                return;
            }
            Pass();  // ,
        }
        Pass();  // ;
        NewLine();
        PopConstruct();
    }
    inDeclarationList = false;
}

// uses A, B, C;  one line, wrapped by the line builder when too long.
void Parser::ParseUsesClause() {
    Pass();  // uses
    if (Aborted()) return;
    PushConstruct(kUses);
    inDeclarationList = true;
    for (;;) {
        if (Aborted()) return;
        if (EndOfTextIn("uses clause")) return;
        if (Mode() == RunMode::Scan && state_.symbols != nullptr) {
            state_.symbols->AddUsedUnit(Current().text);
            AddSymbol(Current(), kUses);
            if (Aborted()) return;
        }
        Pass();  // the unit name
        if (Aborted()) return;
        if (Kind() == kSemicolon) break;
        if (EndOfTextIn("uses clause")) return;
        Pass();  // ,
    }
    Pass();  // ;
    if (Aborted()) return;
    NewLine();
    PopConstruct();
    inDeclarationList = false;
}

// Each exported entry, with its index or name clause, on a line of its own.
void Parser::ParseExportsSection() {
    Pass();  // exports
    while (IsName(Kind()) && !Aborted()) {
        PushConstruct(kExports);
        inDeclarationList = true;
        SkipTo(TokenSet{kSemicolon, kComma}, kStructureWords);
        if (Aborted()) return;
        Pass();
        NewLine();
        PopConstruct();
    }
    inDeclarationList = false;
}

// type Name = type expression;  a record or object type is followed by a blank line.
void Parser::ParseTypeSection() {
    if (Aborted()) return;
    ++typeDepth;
    Pass();  // type
    do {
        ExpectNot(kSymbolKinds);
        if (Aborted()) return;
        PushConstruct(kType);
        inDeclarationList = true;
        AddSymbol(Current(), kType);
        SkipTo(TokenSet{kEqual}, kStructureWords);
        if (Aborted()) return;
        Pass();  // =
        const TokenKind k = Kind();
        ParseTypeExpression();
        if (Aborted()) return;
        if (Kind() == kRParen) Pass();
        Pass();  // ;
        NewLine();
        PopConstruct();
        if (k == kObject || k == kRecord) BlankLine();
    } while (Kind() == kIdentifier && !Aborted());
    inDeclarationList = false;
    --typeDepth;
}

void Parser::ParseTypeExpression() {
    ++typeDepth;
    if (Kind() == kPacked) Pass();
    const TokenKind w = Kind();
    ExpectNot(kTypeStartForbiddenKinds);
    if (Aborted()) return;
    switch (w) {
        case kArray:
            Pass();
            SkipTo(TokenSet{kOf}, kStructureWords);  // the index part
            if (Aborted()) return;
            Pass();  // of
            ParseTypeExpression();
            break;
        case kSet:
            Pass();
            ParseTypeExpression();  // "of" and the base type by the default rule
            break;
        case kFunction:
        case kProcedure:
            ParseProceduralType();
            if (Aborted()) return;
            if (w == kFunction && Kind() == kColon) {
                Pass();
                ParseTypeExpression();
            }
            break;
        case kObject:
            if (PeekKind() == kLParen) {
                Pass();
                ParseParentName();
                if (Aborted()) return;
                ++variantDepth;
                AddSymbol(Current(), kInherited);
                --variantDepth;
                if (Aborted()) return;
                Pass();
                if (Kind() != kRParen) {
                    AbortUnexpected();
                    return;
                }
                Pass();
            } else {
                Pass();
            }
            NewLine();
            PushConstruct(w);
            ParseRecordBody();
            if (Aborted()) return;
            PopConstruct();
            Pass();  // end
            break;
        case kRecord:
            Pass();
            NewLine();
            PushConstruct(w);
            ParseRecordBody();
            if (Aborted()) return;
            PopConstruct();
            Pass();  // end
            break;
        case kString:
            if (PeekKind() == kLBracket) SkipTo(TokenSet{kRBracket}, kStructureWords);
            if (Aborted()) return;
            SkipTo(kTypeEnd, kStructureWords);
            break;
        case kLParen:  // an enumeration
            Pass();
            for (;;) {
                if (EndOfTextIn("enumeration")) return;
                AddSymbol(Current(), kEnumerated);
                Pass();
                if (Aborted()) return;
                if (Kind() == kRParen) break;
                if (EndOfTextIn("enumeration")) return;
                Pass();  // ,
                if (Aborted()) return;
            }
            Pass();  // )
            break;
        default:  // type names, subranges, pointer types
            ExpectNot(kStructureWords);
            if (Aborted()) return;
            SkipTo(kTypeEnd, kStructureWords);
            break;
    }
    if (Aborted()) return;
    --typeDepth;
}

// The members of a record or an object, one field group or method heading per line; private and
// public hang one level to the left.
void Parser::ParseRecordBody() {
    NewLine();
    ++variantDepth;
    do {
        ExpectNot(kSymbolKinds);
        if (Aborted()) return;
        if (EndOfTextIn("record")) return;
        TokenKind w = Kind();
        if (w == kPrivate || w == kPublic) {
            if (LookaheadKind() == kColon) {
                // A field named private or public: an identifier, spelt as in the source.
                Token& field = Window().current();
                field.text.assign(
                    Window().SpellingOf(field, state_.services.tokenNames.KindName(w).size()));
                field.kind = kIdentifier;
                w = kIdentifier;
            } else {
                LabelStart(w);
            }
        }
        switch (w) {
            case kCase:
                ParseVariantPart();
                break;
            case kConstructor:
            case kDestructor:
            case kFunction:
            case kProcedure:
                ParseItem();
                if (Aborted()) return;
                NewLine();
                break;
            case kPrivate:
            case kPublic:
                Pass();
                LabelEnd(w);
                break;
            default:
                if (w >= kAnd && w <= kXor) {
                    ParseItem();
                } else {
                    ParseVariableGroup();
                    if (Aborted()) return;
                    if (Kind() == kSemicolon) Pass();
                    NewLine();
                }
                break;
        }
        if (Aborted()) return;
    } while (Kind() != kEnd);
    --variantDepth;
}

// case [tag:] Type of labels: (fields); ...  inside a record.
void Parser::ParseVariantPart() {
    NewLine();
    ++variantDepth;
    Pass();  // case
    if (LookaheadKind() == kColon) AddSymbol(Current(), kVar);  // the tag field
    if (Aborted()) return;
    SkipTo(TokenSet{kOf}, kStructureWords);
    if (Aborted()) return;
    Pass();  // of
    if (Aborted()) return;
    NewLine();
    while (Kind() != kEnd && Kind() != kRParen) {
        SkipTo(TokenSet{kColon}, kStructureWords);  // the variant's labels
        if (Aborted()) return;
        if (EndOfTextIn("variant part")) return;
        Pass();  // :
        if (Aborted()) return;
        PushConstruct(kCase);
        if (Kind() == kCase) {
            ParseVariantPart();
        } else {
            ParseFieldGroup();
        }
        if (Aborted()) return;
        PopConstruct();
        NewLine();
    }
    --variantDepth;
}

// ( fields ) of one variant; every field after the first one level deeper. An empty group
// "()" may be the last variant, directly followed by the record's "end".
void Parser::ParseFieldGroup() {
    Pass();  // (
    int n = 0;
    do {
        if (Aborted()) return;
        if (EndOfTextIn("variant field list")) return;
        ++n;
        if (n == 2) PushConstruct(kCase);
        if (Kind() == kRParen) {
            Pass();
            if (Kind() == kSemicolon) Pass();
            NewLine();
            if (n >= 2) PopConstruct();
            return;
        }
        if (Kind() == kCase) {
            ParseVariantPart();
        } else {
            AddSymbol(Current(), kVar);
            if (Aborted()) return;
            Pass();  // the name
            Pass();  // :
            ParseTypeExpression();
            if (Aborted()) return;
            if (Kind() == kSemicolon) Pass();
            if (Kind() != kRParen) NewLine();
        }
    } while (Kind() != kRParen && !Aborted());
    if (Aborted()) return;
    Pass();  // )
    if (Kind() == kSemicolon) Pass();
    NewLine();
    if (n >= 2) PopConstruct();
}

// object(Unit1.TBase): passes up to the parent's last part, which is left current.
void Parser::ParseParentName() {
    Pass();  // (
    while (PeekKind() == kPeriod && !Aborted()) {
        SkipTo(TokenSet{kPeriod}, kStructureWords);
        if (Aborted()) return;
        Pass();
    }
}

// procedure(parameters) / function(parameters) inside a type; the result type is the caller's.
void Parser::ParseProceduralType() {
    if (Aborted()) return;
    if (PeekKind() == kLParen) {
        SkipTo(TokenSet{kLParen}, TokenSet{});
        int depth = 1;
        while (depth > 0) {
            Pass();
            if (Aborted()) return;
            if (EndOfTextIn("procedural type")) return;
            if (Kind() == kLParen) ++depth;
            if (Kind() == kRParen) --depth;
        }
    }
    Pass();  // the closing ")", or the keyword when there is no parameter list
}

// constructor, destructor, function, procedure: heading, directives and, where it has one, the
// body. At nesting depth 0 outside the interface part a break line comes first.
void Parser::ParseSubprogram(TokenKind kind) {
    if (!inInterface && !StackHolds(kRecord) && !StackHolds(kObject)) WriteBreakLine();
    EmitToken();  // the keyword
    if (!ParseMethodName()) return;
    AddSymbol(Current(), kind);
    if (Aborted()) return;
    ++routineLevel;
    const int first = SymbolCount();
    ParseParameterList();
    if (Aborted()) return;
    Expect(TokenSet{kColon, kSemicolon});
    if (Aborted()) return;
    Pass();
    if (kind == kFunction && previousKind_ == kColon) {
        ParseTypeExpression();
        if (Aborted()) return;
        Pass();  // ;
    }
    ParseDirectives(kind);
    if (Aborted()) return;
    if (state_.symbols != nullptr && Mode() == RunMode::Scan) {
        state_.symbols->CloseScope(first, previousPosition_.column, previousPosition_.line);
    }
    --routineLevel;
    inDeclarations = true;
}

// Passes a qualified name (TFoo.Bar) up to its last part, which is left current; the qualifier
// goes to the symbol index as a Method. False on abort or at the end of the text.
bool Parser::ParseMethodName() {
    // The qualifier is collected only when a recorder listens, so no text is built otherwise.
    const bool record = Mode() == RunMode::Scan && state_.symbols != nullptr;
    std::string qualifier;
    for (;;) {
        if (Aborted()) return false;
        const TokenKind next = LookaheadKind();
        if (next == kLParen || next == kColon || next == kSemicolon) break;
        if (AtEnd() || next == kEndFile) {
            Abort(AbortCode::EOFError, "End of file in subprogram heading");
            return false;
        }
        if (next == kPeriod && record) {
            qualifier += Current().text;
            qualifier += '.';
        }
        RecordPrevious();
        EmitToken();
        Advance();
    }
    if (record && !qualifier.empty()) {
        Token method;
        method.kind = kNoToken;
        method.column = -1;
        method.line = -1;
        qualifier.pop_back();
        method.text = qualifier;
        AddSymbol(method, kMethod);
    }
    return !Aborted();
}

// Name(const a, b: T; var c: U; d): every name of the list goes to the symbol index.
void Parser::ParseParameterList() {
    Pass();  // the name
    if (Kind() != kLParen) return;
    for (;;) {
        if (Aborted()) return;
        Pass();  // "(" or the ";" between groups
        if (Kind() == kConst || Kind() == kVar) Pass();
        for (;;) {
            ExpectNot(kStructureWords);
            ExpectNot(kSymbolKinds);
            if (Aborted()) return;
            if (EndOfTextIn("parameter list")) return;
            AddSymbol(Current(), kParameter);
            if (Aborted()) return;
            Pass();  // the name
            const TokenKind w = Kind();
            if (w == kRParen || w == kSemicolon) break;
            if (EndOfTextIn("parameter list")) return;
            Pass();  // "," or ":"
            if (w == kColon) {
                ParseTypeExpression();
                break;
            }
        }
        if (Aborted()) return;
        if (Kind() == kRParen) {
            Pass();
            return;
        }
        if (EndOfTextIn("parameter list")) return;
    }
}

// The directives after a heading; a heading without body (interface part, object type,
// forward, external) ends there.
// An "inline" without a bracket after it is a plain directive ("procedure P; inline;") whose
// routine has a body; only "inline(...)" is machine code to copy.
void Parser::ParseDirectives(TokenKind kind) {
    while (!Aborted()) {
        if (Kind() == kInline) {
            const InlineForm form = InlineFollows();
            if (form == InlineForm::refused) return;
            if (form == InlineForm::clause) {
                ParseRawBlock(kInline);
                return;
            }
        } else if (Kind() != kExport && Kind() != kFar && Kind() != kInterrupt &&
                   Kind() != kNear) {
            break;
        }
        Pass();
        Pass();
    }
    if (Aborted()) return;
    switch (Kind()) {
        case kExternal:
            SkipTo(TokenSet{kSemicolon}, kStructureWords);
            if (Aborted()) return;
            Pass();
            break;
        case kAssembler:
        case kForward:
            Pass();
            Pass();
            PassPlainInlines();  // "assembler; inline;", "forward; inline;"
            break;
        case kVirtual:
            if (LookaheadKind() == kSemicolon) {
                Pass();
                Pass();
            } else {
                Pass();
                SkipTo(TokenSet{kSemicolon}, kStructureWords);
                if (Aborted()) return;
                Pass();  // a virtual with an index
            }
            break;
        default:
            if (!inInterface && !inDeclarationList) ParseSubprogramBody(kind);
            break;
    }
}

void Parser::PassPlainInlines() {
    while (Kind() == kInline && !Aborted() && InlineFollows() == InlineForm::directive) {
        Pass();
        Pass();
    }
}

// Local declarations and the begin block, one level deeper than the heading.
void Parser::ParseSubprogramBody(TokenKind kind) {
    if (Aborted()) return;
    NewLine();
    inDeclarations = true;
    PushConstruct(kind);
    while (Kind() != kBegin && !Aborted()) {
        if (EndOfTextIn("subprogram body")) return;
        ParseItem();
    }
    if (Aborted()) return;
    inDeclarations = false;
    ParseItem();  // the begin block
    if (Aborted()) return;
    PopConstruct();
    inDeclarations = true;
}

// The value of a typed constant. A bracketed value stands with its brackets on lines of their
// own and its elements one level deeper:
//     Origin: TPoint =
//     (
//       X: 0;
//       Y: 0
//     );
// record constants break after each ";", nested array constants after each ",".
void Parser::ParseConstValue() {
    if (Aborted()) return;
    if (Kind() != kLParen) {
        ParseConstElement();
        return;
    }
    if (PeekKind() == kRParen) {  // empty brackets
        SkipTo(TokenSet{kRParen}, kStructureWords);
        if (Aborted()) return;
        Pass();
        return;
    }
    NewLine();
    Pass();  // (
    NewLine();
    PushConstruct(kLParen);
    for (;;) {
        if (Aborted()) return;
        if (EndOfTextInExpression()) return;
        if (previousKind_ == kLParen) NewLine();
        ParseConstValue();
        if (Aborted()) return;
        const TokenKind k = Kind();
        if (k == kSemicolon) {
            Pass();
            NewLine();
            Pass();  // the next field name
            continue;
        }
        if (k == kComma) {
            Pass();
            NewLine();
            ParseConstValue();
            if (Aborted()) return;
            if (Kind() == kRParen) {
                NewLine();
                break;  // the ")" is left for the caller
            }
            if (EndOfTextInExpression()) return;
            Pass();
            continue;
        }
        if (k == kRParen) {
            NewLine();
            Pass();
            break;
        }
        Pass();
    }
    if (Aborted()) return;
    PopConstruct();
    if (previousKind_ == kSemicolon) NewLine();
}

// One element of a constant value, up to ";", "end", or a ")" that closes a bracket opened
// before it. A value that starts with "(" counts its depth from before that bracket.
void Parser::ParseConstElement() {
    const std::int16_t start =
        static_cast<std::int16_t>(ParenDepth() - (Kind() == kLParen ? 1 : 0));
    for (;;) {
        if (Aborted()) return;
        const TokenKind k = Kind();
        if (k == kEndFile) {
            Abort(AbortCode::EOFError, "Error in expression");
            return;
        }
        if (k == kSemicolon || k == kEnd) return;
        if (k == kColon) {
            Pass();
            ParseConstValue();
            return;
        }
        if (k == kRParen && ParenDepth() < start) return;
        Pass();
    }
}

}  // namespace pellux
