#pragma once

#include <string>

/// Removes the folders that publishing left in the temporary folder `temporary` when the program ended before it
/// could remove them itself. Only folders that are plainly a publish's own go: named as a publish names its folder,
/// a folder rather than a link, the user's own and closed to everyone else, unchanged for a day, and claimed by no
/// publish that still runs, in this copy of the program or another.
void RemoveLeftPublishFolders(const std::string& temporary);

/// Holds a publish's folder for as long as the object lives, so that no cleaning removes it however long the publish
/// leaves it as it is (the user may take days over the details). The claim ends with the process that made it.
class PublishFolderClaim {
public:
    explicit PublishFolderClaim(const std::string& folder);
    ~PublishFolderClaim();
    PublishFolderClaim(const PublishFolderClaim&) = delete;
    PublishFolderClaim& operator=(const PublishFolderClaim&) = delete;

    bool Held() const { return fFolder >= 0; }

private:
    int fFolder = -1;  ///< The folder, open and locked; -1 when another holds it or it cannot be opened.
};

/// "PanelviaTemp-" followed by a UUID in capitals, as a publish names its folder.
bool IsPublishFolderName(const std::string& name);
