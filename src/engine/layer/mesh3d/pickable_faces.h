#pragma once

/// A layer that, when it is drawn for picking, notes which of its faces lies at the pick point.
class PickableFaces {
public:
    /// -1 for none.
    virtual int PickedFace() const = 0;

protected:
    ~PickableFaces() = default;
};
