#include <string>
#include <string_view>
#include <vector>

#include "base/io/qk_file_stream.h"
#include "base/io/qk_io_stream.h"
#include "base/io/travelled_path.h"
#include "base/text/app_strings.h"
#include "base/text/qk_string_list.h"
#include "base/text/visual_order.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/mesh_format.h"
#include "engine/style/m_style.h"
#include "gfx/font/code_points.h"

namespace {

/// Set while documents leave their texts' art for later.
TextLayer::UnreadableArt gOnUnreadableArt = nullptr;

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

/// Whether the end of a block of art, as the writer lays it out, shows that its mesh has shapes: the mesh comes last,
/// and ends with its count of groups after the shapes, each of whose records ends in the quoted names of its styles,
/// where a mesh without shapes ends in "shapes 0".
bool HoldsShapes(std::string_view tail) {
    std::vector<std::string_view> words;
    for (size_t at = 0; at < tail.size();) {
        const size_t begin = tail.find_first_not_of(" \t\r\n", at);
        if (begin == std::string_view::npos)
            break;
        const size_t end = std::min(tail.find_first_of(" \t\r\n", begin), tail.size());
        words.push_back(tail.substr(begin, end - begin));
        at = end;
    }
    const auto fromEnd = [&words](size_t back) { return words[words.size() - back]; };
    return words.size() >= 4 && fromEnd(1) == "]" && fromEnd(3) == "groups" && fromEnd(4).ends_with('"');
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
    const auto readArt = [this](QK_IoStream* stream) {
        if (gOnUnreadableArt && stream->IsDiskFile() && stream->UseEscapeChars() &&
            stream->Version() == gProjFileVersion && !stream->IsUndoFile()) {
            const int position = stream->FilePos();
            auto* file = dynamic_cast<QK_FileStream*>(stream);
            std::shared_ptr<FILE> held = file ? file->HeldFile() : nullptr;
            std::string tail;
            if (held && stream->SkipBracedBlock(&tail) && HoldsShapes(tail)) {
                const FileStamp stamp = FileStamp::Of(held.get());
                fStoredArt = std::make_unique<StoredArt>(
                    StoredArt{stream->Pathname(), std::move(held), stamp, position, stream->Version()});
                return true;
            }
            // A block that does not end is read now, so that the file is refused with the words it always was; so is
            // art without shapes, which the text may be made into as it is read, and found too long to draw.
            stream->SetFilePos(position);
        }
        fStoredArt.reset();
        return fMeshLayer->Load(stream);
    };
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
    fStoredArt.reset();
    if (!VexoLayer::Load(stream))
        return false;
    fTextParams.fInheritedStyleName = fMetadata.GetOr<QK_String>(kStyleKey, "");
    fTextParams.fInheritedStyleName2 = fMetadata.GetOr<QK_String>(kStyle2Key, "");
    fTextParams.fBalloonSize = fMetadata.GetOr<int>(kBalloonSizeKey, InsertTextParams().fBalloonSize);
    // Right-to-left script was once set in the order of its characters, unjoined and read backwards, and stored so:
    // such a text is set again from its words.
    if (HoldsRightToLeft(DecodeCodePoints(fTextParams.fText.View()))) {
        fStoredArt.reset();
        Mesh()->Empty();
    }
    if (fStoredArt) {
        fStoredArt->docHeight = fDoc ? fDoc->Height() : 0;
        return true;
    }
    fMeshLayer->UpdateCurFrame(false);
    UpdateMesh();
    return true;
}

void TextLayer::ReadStoredArtWhenAsked(UnreadableArt onUnreadable) {
    gOnUnreadableArt = onUnreadable;
}

void TextLayer::ReadStoredArt() const {
    const std::unique_ptr<StoredArt> art = std::move(fStoredArt);
    auto* self = const_cast<TextLayer*>(this);  // The art was there all along, only not yet read.
    QK_FileStream stream;
    // The file as it was read: a story saved meanwhile takes its name, but its art lies elsewhere, or differs.
    const bool opened = stream.OpenHeld(art->held, art->file) == kResultOk;
    // Written over where it lies, it holds what it did no longer.
    const bool unchanged = opened && FileStamp::Of(art->held.get()) == art->stamp;
    stream.SetVersion(art->version);
    stream.SetUseEscapeChars(true);
    const ScopedDocumentContext context(stream, fDoc);
    const TravelledSearchScope search;
    stream.SetFilePos(art->position);
    if (!unchanged || !fMeshLayer->Load(&stream)) {
        if (unchanged && !stream.HasError())
            stream.Fail();
        gOnUnreadableArt(!opened      ? UnopenedFileReason(art->file)
                         : !unchanged ? AppString("/Vexo/Document/ChangedWhileRead=It changed while it was being read.")
                                      : stream.ErrorMessage());
        std::abort();  // The handler does not return.
    }
    // Then, in the same order, what reading the text and then the document would have done with it.
    fMeshLayer->UpdateCurFrame(false);
    self->UpdateMesh(art->docHeight);
    if (fDoc)
        fDoc->RelinkStyles(self);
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
