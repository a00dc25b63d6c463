/*
 * Builds a nested message of the media files a document uses, and prints the key frames of a
 * layer's channels. The descriptors come as a flat list in which start and end nodes bracket the
 * layers, so MediaReport follows the nesting with two stacks, one of layer types and one of the
 * messages being filled. Files are collected along the way and written by Finish, which must
 * therefore follow the last Add.
 */
#include <algorithm>
#include <cstdio>

#include "engine/document/media_descriptor.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"

namespace {

// A layer opens one branch for each level of its class: a switch is also a bone layer and a group.
const std::vector<int> kPageBranches = {LT_SWITCH, LT_BONE, LT_GROUP, LT_GROUP};
// One group more than a page's own branches: a group directly inside a page.
const std::vector<int> kPageGroupBranches = {LT_SWITCH, LT_BONE, LT_GROUP, LT_GROUP, LT_GROUP};

/// Sorts a document's media descriptors into a message for each page and for each group in a page.
class MediaReport {
public:
    // The root stays at the bottom of the stack, since Close pops what Open pushed. The report
    // keeps plain pointers into the root's messages, so the root must outlive it.
    explicit MediaReport(QK_Message& root) : fContainers{&root} {}

    void Add(const QK_Message& node) {
        const QK_String type = node.GetString("NodeType");
        if (type == "LStart")
            Open(node);
        else if (type == "LEnd")
            Close();
        else
            AddFile(node);
    }

    /// Files share their keys with pages and groups, so they go in last, when it is known which numbers are taken.
    void Finish() {
        // Spare numbers start above the file count, so they cannot take a number that a later file
        // would prefer. With three files in a root that already holds pages 1 and 2, the files get
        // the keys 4, 5 and 3.
        int spareNumber = int(fFiles.size());
        for (size_t index = 0; index < fFiles.size(); ++index) {
            const File& file = fFiles[index];
            std::string key = std::to_string(index + 1);
            while (file.fContainer->HasKey(key.c_str()))
                key = std::to_string(++spareNumber);
            file.fContainer->Set(key.c_str(), file.fPath.Buffer());
            file.fContainer->Set(("BM__" + key).c_str(), file.fBookmark.Buffer());
        }
    }

private:
    struct File {
        QK_Message* fContainer;
        QK_String fPath;
        QK_String fBookmark;
    };

    // The whole stack is compared, so groups nested more deeply open no message; their files go to
    // the nearest container above.
    bool AtContainer() const { return fBranches == kPageBranches || fBranches == kPageGroupBranches; }

    void Open(const QK_Message& node) {
        fBranches.push_back(node.GetInt("LayerType"));
        if (!AtContainer())
            return;
        const bool isPage = fBranches == kPageBranches;
        if (isPage)
            fNextGroup = 0;
        // Pages count from 1 through the document, groups from 0 anew in each page.
        const std::string key = std::to_string(isPage ? fNextPage++ : fNextGroup++);
        fContainers.push_back(fContainers.back()->GetOrAddMessage(key.c_str()));
        fContainers.back()->Set("Name", node.GetString("BranchName"));
    }

    void Close() {
        // Tested before the pop, as the branch now ending decides. Popping first would drop a
        // group's message as soon as a layer inside it ended.
        if (AtContainer())
            fContainers.pop_back();
        fBranches.pop_back();
    }

    void AddFile(const QK_Message& node) {
        const File file = {fContainers.back(), DescribedFile(node), node.GetString("FilePathSec")};
        // A described path that differs from the plain one marks a part of a file. Such a file is
        // listed once per container, while other files are listed as often as they occur. Nodes
        // without a path are dropped.
        const bool isPartOfFile = file.fPath != node.GetString("FilePath");
        const auto isSame = [&](const File& other) {
            return other.fContainer == file.fContainer && other.fPath == file.fPath;
        };
        if (!file.fPath.IsEmpty() && !(isPartOfFile && std::ranges::any_of(fFiles, isSame)))
            fFiles.push_back(file);
    }

    std::vector<int> fBranches;
    std::vector<QK_Message*> fContainers;
    std::vector<File> fFiles;
    int fNextPage = 1;
    int fNextGroup = 0;
};

}  // namespace

std::unique_ptr<QK_Message> PlixUtils::GetMediaFileInfo(VexoDoc* doc) {
    auto info = std::make_unique<QK_Message>();
    // Without a document the caller still gets a message, an empty one.
    if (!doc)
        return info;
    MediaReport report(*info);
    for (const QK_Message& node : doc->GatherMediaFileDescriptors())
        report.Add(node);
    report.Finish();
    return info;
}

void PlixUtils::PrintLayer(VexoLayer* layer) {
    if (!layer) {
        std::puts("No layer selected!");
        return;
    }
    std::printf("%s\n=============================\n", layer->Name());
    for (int index = 0; index < layer->NumChannels(); ++index) {
        VexoLayerChannel info;
        layer->GetChannelInfo(index, &info);
        std::printf("%d %s: ", index, info.name.Buffer());
        const AnimChannel* channel = layer->Channel(index, 0, layer->Doc());
        // A channel that cannot be had prints its name with no keys.
        for (int id = 0; channel && id < channel->CountKeys(); ++id)
            std::printf("%d ", channel->GetKeyWhen(id));
        std::putchar('\n');
    }
    std::putchar('\n');
}
