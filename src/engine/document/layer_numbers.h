#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class GroupLayer;
class VexoLayer;

/// The numbers of the layers below a group in a walk of its tree, each group before its children, from 0. Drawing a
/// frame asks for the number of every vector layer it draws, which a walk for each question made cost the square of
/// the number of layers; the numbers are worked out in one walk instead, and again whenever a group anywhere has
/// gained, lost or reordered children since (`GroupLayer::TreeEdits`). Safe to ask from several threads.
class LayerNumbers {
public:
    explicit LayerNumbers(const GroupLayer& root) : fRoot(root) {}

    /// -1 when `layer` is not below the root.
    int NumberOf(const VexoLayer* layer);
    /// Null when no layer has that number.
    VexoLayer* LayerNumbered(int number);

private:
    void Renumber();

    const GroupLayer& fRoot;
    std::mutex fLock;
    std::optional<std::uint64_t> fNumberedAt;  ///< The tree edits counted when the numbers were worked out.
    std::vector<VexoLayer*> fByNumber;
    std::unordered_map<const VexoLayer*, int> fNumbers;
};
