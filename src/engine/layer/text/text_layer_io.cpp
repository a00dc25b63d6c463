#include <string>

#include "base/io/qk_io_stream.h"
#include "base/text/qk_string_list.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/mesh_format.h"
#include "engine/style/m_style.h"

namespace {

// These settings travel in the metadata, which older programs pass over.
constexpr const char* kStyleKey = "inheritedstyle1";
constexpr const char* kStyle2Key = "inheritedstyle2";
constexpr const char* kBalloonSizeKey = "balloonsize";
/// Reading makes a text layer's name from its text again, so that a longer name is stored as its opening: a long
/// text was kept twice.
constexpr size_t kLongestStoredName = 256;

bool IsLineBreak(char byte) {
    return byte == '\n' || byte == '\r';
}

/// Cuts off a quote that only one or two line-break bytes follow. False when the text does not end so.
bool CutClosingQuote(std::string& text) {
    size_t end = text.size();
    while (end > 0 && text.size() - end < 2 && IsLineBreak(text[end - 1]))
        --end;
    if (end == text.size() || end == 0 || text[end - 1] != '"')
        return false;
    text.resize(end - 1);
    return true;
}

/// Old documents escape nothing, so their text ends at the quote before the indentation of the next keyword.
bool ReadRawText(QK_IoStream* stream, QK_String& result) {
    char byte = 0;
    if (stream->PeekToken() != '"' || !stream->ReadChar(&byte))
        return false;
    for (std::string text; stream->ReadChar(&byte); text += byte) {
        if (byte == '\t' && CutClosingQuote(text)) {
            result = QK_String(std::move(text));
            result.ReplaceString("\\\"", "\"");
            return true;
        }
    }
    return false;
}

void AddTextKeyword(KeywordTable& table, QK_String& text) {
    const auto read = [&text](QK_IoStream* stream) {
        if (!(stream->UseEscapeChars() ? stream->ReadQuoteString(&text) : ReadRawText(stream, text)))
            return false;
        text.ReplaceString("\r\n", "\n");
        return true;
    };
    const auto write = [&text](QK_IoStream* stream) {
        stream->Indent();
        stream->Write("text ");
        stream->WriteQuoteString(text);
        stream->Newline();
    };
    table.AddCustom("text", read, write).Site(152).Json([&text](VexoDocWriter& writer) {
        writer.WriteKey("text");
        FieldRef(text).Write(writer);
    });
}

}  // namespace

void TextLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    InsertTextParams& params = fTextParams;
    table.Heading("### text layer values");
    AddTextKeyword(table, params.fText);
    table.Add("font", params.fFontName).Site(165);
    table.Add("fill", params.fFill).Site(181);
    table.Add("stroke", params.fStroke).Site(182);
    table.Add("justification", params.fJustification).Site(183);
    table.Add("fillcolor", params.fFillCol).Site(184);
    table.Add("linecolor", params.fLineCol).Site(185);
    table.Add("linewidth", params.fLineWidth).Site(186);
    table.Add("leading", params.fLeading).Site(187);
    table.Add("kerning", params.fKerning).Site(188);
    table.Add("balloonstyle", params.fBalloonStyle).Site(171);
    table.Add("balloonfill", params.fBalloonFill).Site(189);
    table.Add("balloonstroke", params.fBalloonStroke).Site(190);
    table.Add("balloonfillcolor", params.fBalloonFillCol).Site(191);
    table.Add("balloonlinecolor", params.fBalloonLineCol).Site(192);
    table.Add("balloonlinewidth", params.fBalloonLineWidth).Site(193);
    table.Add("balloonsizeproportional", params.fBalloonSizeProportional).Site(194);
    table.Add("balloonposes", params.fBalloonPoses).Site(177);
    table.Add("textsize", params.fTextSize).Site(195);
    table.Add("balloonflipv", params.fBalloonFlipV).Site(196);
    table.Add("balloonfliph", params.fBalloonFlipH).Site(197);

    // The line that stands in for a text too long to set is not kept: reading the file finds the text too long again,
    // and says so.
    const auto readArt = [this](QK_IoStream* stream) { return fMeshLayer->Load(stream); };
    const auto writeArt = [this](QK_IoStream* stream) {
        if (IsTooLong())
            return;
        stream->WriteIndentedLine("mesh_layer ");
        fMeshLayer->Save(stream);
    };
    table.AddCustom("mesh_layer", readArt, writeArt).Json([this](VexoDocWriter& writer) {
        if (IsTooLong())
            return;
        writer.WriteKey("mesh_layer");
        fMeshLayer->Save(writer);
    });
}

bool TextLayer::Load(QK_IoStream* stream) {
    fExportImagePath = "";
    if (!VexoLayer::Load(stream))
        return false;
    fTextParams.fInheritedStyleName = fMetadata.GetOr<QK_String>(kStyleKey, "");
    fTextParams.fInheritedStyleName2 = fMetadata.GetOr<QK_String>(kStyle2Key, "");
    fTextParams.fBalloonSize = fMetadata.GetOr<int>(kBalloonSizeKey, InsertTextParams().fBalloonSize);
    fMeshLayer->UpdateCurFrame(false);
    UpdateMesh();
    return true;
}

void TextLayer::PrepareTextToSave(bool stylesKeepTheirUUIDs) {
    UpdateMesh();
    // Files refer to a style by name. Text that goes back into this document, such as an undo step, keeps the UUID,
    // which tells apart styles of one name and those without one.
    const auto storedName = [this, stylesKeepTheirUUIDs](const QK_String& reference) {
        const M_Style* style = fDoc && !reference.IsEmpty() ? fDoc->Style(reference.Buffer()) : nullptr;
        return !style ? reference : stylesKeepTheirUUIDs ? style->fUUID : style->fName;
    };
    fMetadata.Set(kStyleKey, storedName(fTextParams.fInheritedStyleName));
    fMetadata.Set(kStyle2Key, storedName(fTextParams.fInheritedStyleName2));
    fMetadata.Set(kBalloonSizeKey, fTextParams.fBalloonSize);
    fTextParams.fText.ReplaceChar('\t', ' ');  // A tab could end the text early for ReadRawText.
    fName = Name();
}

void TextLayer::Save(QK_IoStream* stream) {
    PrepareTextToSave(stream->Context<StylesKeepTheirUUIDs>() != nullptr);
    const ScopedValue storedName(fName, Opening(fName, kLongestStoredName));
    VexoLayer::Save(stream);
}

void TextLayer::Save(VexoDocWriter& writer) {
    PrepareTextToSave(false);
    const ScopedValue storedName(fName, Opening(fName, kLongestStoredName));
    SaveAsTypedObject(writer, "TextLayer");
}

bool TextLayer::SupportsExportType(VexoExportType type) {
    return type == kExportHTML5 || type == kExportReserved;
}

void TextLayer::GetFontsUsed(QK_StringList* names) {
    if (!fTextParams.fFontName.IsEmpty())
        names->AddIfUnique(fTextParams.fFontName);
}
