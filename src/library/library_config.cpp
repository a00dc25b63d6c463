// The page's configuration: theme colours, labels and the addresses of its pictures.

#include <cstdio>

#include "gfx/image/qk_color_ops.h"
#include "library/content_library_server.h"
#include "library/library_connection.h"
#include "library/xml_reply.h"

using Server = ZephraContentLibraryCommands;

namespace {

// Formats a colour as a web colour string. Red 248, green 248 and blue 131 give "#f8f883": the 02
// in each conversion keeps a leading zero, so 0 becomes "00" and the text stays seven characters
// long.
std::string WebColor(const rgb_color& color) {
    // One '#', six hex digits and the terminating zero fill the eight characters exactly. This
    // counts on each component lying in 0 to 255; a larger one would need a third digit, and
    // snprintf would then cut the end of the text off.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
    return text;
}

// One row of the tables below: the name a parameter is sent under and the source of its value.
// Both members point at string literals, so the tables can be constexpr and nothing here owns
// memory.
struct Setting {
    const char* name;
    const char* label;  ///< A "key=default", or a literal when it has no '='.
};

// Sent in this order by AppConfig. Most rows are label keys with a default text, but "idDelimiter"
// and "showLibrarySelector" are plain values and go out unchanged. Two rows may share a key:
// "searchTab" and "searchButtonLabel" both ask for "/Library/Search", so they cannot be worded
// differently without a key of their own.
constexpr Setting kLabels[] = {
    {"librarySelectorPrefix", "/Library/ShowLibrary=Show Library: "},
    {"libraryTab", "/Library/Library=Library"},
    {"searchTab", "/Library/Search=Search"},
    {"favoritesTab", "/Library/Favorites=Favorites"},
    {"categoryPrefix", "/Library/Category=Category: "},
    {"emptyItemLabel", "/Library/Empty=<< empty >>"},
    {"addLibraryButtonTip", "/Library/AddLibrary=Add Library"},
    {"removeLibraryButtonTip", "/Library/RemoveLibrary=Remove Library"},
    {"showInFinderButtonTip", "/Library/ShowInFinder=Show In Finder"},
    {"applyButtonTip", "/Library/ApplyToScene=Apply to Scene (replaces)"},
    {"addButtonTip", "/Library/AddToSceneTooltip=Add to Scene"},
    {"deleteButtonTip", "/Library/DeleteFromLibrary=Delete from Library"},
    {"favoriteButtonTip", "/Library/AddToFavorites=Add to Favorites"},
    {"saveButtonTip", "/Library/AddToLibrary=Add to Library"},
    {"addFolderButtonTip", "/Library/AddAFolder=Add a Folder"},
    {"searchTextLabel", "/Library/SearchFor=Search For"},
    {"searchAllPrefix", "/Library/SearchIn=Search in"},
    {"searchAllLabel", "/Library/AllCategories=All Categories"},
    {"searchCategoryLabel", "/Library/OrSearchOnlyForTheseContentTypes=Or search only for these content types"},
    {"searchButtonLabel", "/Library/Search=Search"},
    {"cancelSearchButtonLabel", "/Library/CancelSearch=Cancel Search"},
    {"cancellingSearchButtonLabel", "/Library/CancellingPleaseWait=Cancelling - please wait"},
    {"previousSearchTip", "/Library/PreviousSearch=Previous Search"},
    {"nextSearchTip", "/Library/NextSearch=Next Search"},
    {"searchLookInLabel", "/Library/LookIn=Look In"},
    {"searchLocalLabel", "/Library/LocalLibrary=Local Library"},
    {"searchWMLabel", "/Library/Wondermart=Wondermart"},
    {"refreshLabel", "/Library/Refresh=Refresh"},
    {"locateLabel", "/Library/Locate=Locate"},
    {"loadingActionLabel", "/Library/Loading=(loading)"},
    {"newFavoritesFolderLabel", "/Library/NewFolder=<< New Folder >>"},
    {"idDelimiter", "/"},
    {"viewOptionsTip", "/Library/ViewOptions=View Options"},
    {"itemThumbnailSizeLabel", "/Library/ThumbnailSize=Thumbnail Size"},
    {"selectedThumbnailSizeLabel", "/Library/SelectedThumbnailSize=Selected Thumbnail Size"},
    {"showItemDetailsLabel", "/Library/ShowItemDetails=Show Item Details"},
    {"showPathToolTipLabel", "/Library/ShowPathToolTip=Show Path Tool Tip"},
    {"toolTipDelayLabel", "/Library/ToolTipDelay=Tool Tip Delay (ms)"},
    {"treeIndentationLabel", "/Library/TreeIndentation=Tree Indentation"},
    {"showFolderThumbnailsLabel", "/Library/ShowFolderThumbnails=Show Folder Thumbnails"},
    {"showFolderCountsLabel", "/Library/ShowFolderCounts=Show Folder Counts"},
    {"showLibrarySelector", "false"},
    {"transactionsPendingLabel", "/Library/TransactionsPending=Transactions Pending:"},
    {"inProgressLabel", "/Library/InProgress=In Progress:"},
    {"options_generalLabel", "/Library/General=General"},
    {"options_alwaysOnTopLabel", "/Library/AlwaysOnTop=Always On Top"},
    {"options_reopenFoldersLabel", "/Library/ReopenFolders=Reopen Folders"},
    {"options_detailsLabel", "/Library/Details=Details"},
    {"options_showImageLabel", "/Library/ShowImage=Show Image"},
    {"options_maxImageSizeLabel", "/Library/MaxImageSize=Max Image Size"},
    {"options_displayLabel", "/Library/Display=Display"},
    {"options_treeLabel", "/Library/Tree=Tree"},
    {"options_itemListPanelLabel", "/Library/ItemListPanel=Item List Panel"},
    {"options_extendedDetailsPanelLabel", "/Library/ExtendedDetailsPanel=Extended Details Panel"},
    {"options_breadcrumbsLabel", "/Library/Breadcrumbs=Breadcrumbs"},
    {"options_listLabel", "/Library/List=List"},
    {"options_labelHeightLabel", "/Library/LabelHeight=Label Height"},
    {"options_horizontalGapLabel", "/Library/HorizontalGap=Horizontal Gap"},
};

// Kept apart from kLabels because AppConfig sends "WMTickerSource" between the two tables. Besides
// the ticker's values it holds a tool tip label and the tree's starting values. Numbers and flags
// are text here, as every parameter value is sent as a string.
constexpr Setting kTicker[] = {
    {"WMTickerBackgroundColor", "#f8f883"},
    {"WMTickerTextColor", "#000000"},
    {"WMTickerTextRolloverColor", "#e2c45a"},
    {"WMTickerInitDisplayState", "false"},
    {"showToolTipsLabel", "/Library/ShowToolTips=Show Tool Tips"},
    {"initTreeThumbnailSize", "32"},
    {"initTreeThumbnailSizeSelected", "128"},
    {"showTreeRefresh", "false"},
};

}  // namespace

/// The 25 pictures of the page that the asset service knows, in the order the configuration lists them.
extern const char* const kLibraryAssetNames[25];
// The order matters: AppConfig sends entries 0 to 21 under their own names, while the last three,
// 22 to 24, go out under other parameter names. A new picture whose parameter has the same name
// belongs before "search", and both the array size here and in the declaration above and the
// loop's bound in AppConfig must grow with it. That extern declaration also gives the array
// external linkage, which a const array at namespace scope would otherwise lack.
const char* const kLibraryAssetNames[25] = {"applyButtonImage",
                                            "addButtonImage",
                                            "saveButtonImage",
                                            "deleteButtonImage",
                                            "favoriteButtonImage",
                                            "addFolderButtonImage",
                                            "defaultFolderImage",
                                            "folderIconLarge",
                                            "upButtonImage",
                                            "refreshButtonImage",
                                            "addLibraryButtonImage",
                                            "removeLibraryButtonImage",
                                            "showInFinderButtonImage",
                                            "missingPreviewImage",
                                            "topTabLibraryBG",
                                            "topTabSearchBG",
                                            "topTabFavoritesBG",
                                            "itemMenuPopImage",
                                            "optionsDrawerImage",
                                            "dragCursor",
                                            "dropCursor",
                                            "topTabTailBG",
                                            "search",
                                            "search-cancel",
                                            "search-cancelling"};

// Answers the "appConfig" operation with one flat list of Param leaves under an OK element. The
// whole list is gathered in the reply first, and the connection is written to only at the end.
void AppConfig(Server& s, LibraryConnection& connection) {
    XmlReply reply;
    reply.Open("OK").Attr("op", "appConfig");
    // Adds one Param leaf. The braces hold attribute names and values in turn, so name="debug" and
    // value="false" come from four strings. The lambda refers to the local reply and must not
    // outlive this call.
    auto param = [&reply](const std::string& name, const std::string& value) {
        reply.Leaf("Param", {"name", name, "value", value});
    };
    // Sends a table row, choosing by the presence of '=' how its value is found.
    // "/Library/Refresh=Refresh" goes through the server's Label, while "/" or "#000000" is sent
    // as it stands. A literal value that itself contains '=' therefore cannot be put in the
    // tables, as it would be taken for a label.
    auto labelled = [&](const Setting& setting) {
        param(setting.name,
              std::string(setting.label).find('=') != std::string::npos ? s.Label(setting.label) : setting.label);
    };
    using C = QK_ColorOps;
    param("asyncXMLPort", "");
    // Maps the page's colour names to the program's theme colours. Several names share one source,
    // and the two rollover colours differ: "rollOverColor" takes Text, but "menuRollOverColor"
    // takes Selection. The rows hold pointers, so the colours are read when the loop below runs,
    // and each reply carries the values of that moment.
    const std::pair<const char*, const rgb_color*> colors[] = {
        {"backgroundColor", &C::WindowBackground},
        {"color", &C::Text},
        {"selectionColor", &C::Selection},
        {"rollOverColor", &C::Text},
        {"treeEvenBackgroundColor", &C::ButtonGradient1},
        {"treeOddBackgroundColor", &C::WidgetHighlight},
        {"treeColor", &C::Text},
        {"treeSelectionColor", &C::Selection},
        {"itemGridBackgroundColor", &C::WindowBackground},
        {"extendedDetailsBackgroundColor", &C::TextBackground},
        {"menuBackgroundColor", &C::WidgetFill},
        {"menuColor", &C::Text},
        {"menuSelectionColor", &C::Selection},
        {"menuRollOverColor", &C::Selection},
    };
    for (const auto& [name, color] : colors)
        param(name, WebColor(*color));
    param("debug", "false");
    param("debugOnFault", "false");
    param("useSearch", "true");
    // Favorites are switched off by this flag, although kLabels still supplies their labels.
    param("useFavorites", "false");
    for (const Setting& setting : kLabels)
        labelled(setting);
    // The store ticker's service address is a setting and ships empty; so is its address here.
    param("WMTickerSource", "");
    for (const Setting& setting : kTicker)
        labelled(setting);
    // Built anew for each reply from the server's current port, so the picture addresses follow
    // whichever port is in use. With port 8080, the first picture's address ends in
    // ":8080/assets/applyButtonImage.png".
    const std::string base = "http://127.0.0.1:" + std::to_string(s.MainPort()) + "/assets/";
    // Stops at 22, after "topTabTailBG", because the remaining three names are not parameter
    // names.
    for (int i = 0; i < 22; ++i)
        param(kLibraryAssetNames[i], base + kLibraryAssetNames[i] + ".png");
    // These three parameters are named differently from their pictures, so each pair is written
    // out. Renaming one of the last three entries of kLibraryAssetNames means changing its file
    // name here too.
    param("searchButtonImage", base + "search.png");
    param("cancellingSearchButtonImage", base + "search-cancelling.png");
    param("cancelSearchButtonImage", base + "search-cancel.png");
    // The header must be printed before the body, as the connection passes on what it is given in
    // the order of the calls.
    connection.PrintResponseHeader();
    connection.Print(reply.Finish());
}

// Lists the page's categories, of which there is one, "currentproject", with its icons and the
// tips for its buttons. Poll names the same id, so the two must change together.
void Categories(Server& s, LibraryConnection& connection) {
    // Ends in "catIcon" without a slash, since the category's id is joined straight on: "catIcon"
    // and "currentproject.png" give "catIconcurrentproject.png".
    const std::string base = "http://127.0.0.1:" + std::to_string(s.MainPort()) + "/assets/catIcon";
    XmlReply reply;
    reply.Open("Categories").Attr("label", s.Label("/Library/Categories=Categories"));
    // Attribute names and values alternate in this list, so they must be added or removed in
    // pairs; a single missing string would turn the following values into names.
    reply.Leaf("Category", {"id",
                            "currentproject",
                            "label",
                            s.Label("/Library/Category/currentproject/ProjectFiles=Project"),
                            "icon",
                            base + "currentproject.png",
                            "iconSel",
                            base + "currentprojectSelected.png",
                            "applyButtonTip",
                            s.Label("/Library/Category/currentproject/Apply=Apply Character"),
                            "addButtonTip",
                            s.Label("/Library/Category/currentproject/Add=Add Character"),
                            "addFolderButtonTip",
                            s.Label("/Library/CreateNewFolder=Create New Folder"),
                            "saveButtonTip",
                            s.Label("/Library/Category/currentproject/Save=Save Character"),
                            "deleteButtonTip",
                            s.Label("/Library/Category/currentproject/Delete=Delete Character from library"),
                            "favoriteButtonTip",
                            s.Label("/Library/Category/currentproject/Favorites=Add Character to favorites")});
    connection.PrintResponseHeader();
    connection.Print(reply.Finish());
}

// Gives a fixed answer: the category "currentproject" can be saved to. It consults no state, so
// the server parameter stays unnamed and is there to match the signature of the two functions
// above.
void Poll(Server&, LibraryConnection& connection) {
    XmlReply reply;
    reply.Open("OK").Leaf("Category", {"id", "currentproject", "canSave", "true"});
    connection.PrintResponseHeader();
    connection.Print(reply.Finish());
}
