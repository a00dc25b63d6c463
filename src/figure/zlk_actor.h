#pragma once

#include <memory>
#include <string>
#include <vector>

#include "figure/zlk_geom.h"
#include "figure/zlk_parm.h"

struct ZlkFigure;

/// The rest shape of a part, in figure units. Polygons name materials of the part's own list, which names those of
/// the figure.
struct ZlkShape {
    std::vector<ZlkVertex> fVertices;
    std::vector<ZlkPolygon> fPolygons;
    std::vector<int32_t> fCorners;
    ZlkTexGeom fTexture;
    std::vector<int> fMaterials;
};

/// One rigid part of a figure. Its parameters turn, shift and scale it about its pivot, and carry its children with it.
class ZlkActor {
public:
    ZlkActor(ZlkFigure& figure, ZlkActor* parent, std::string internalName, std::string externalName)
        : fFigure(figure),
          fParent(parent),
          fInternalName(std::move(internalName)),
          fExternalName(std::move(externalName)) {}

    const char* InternalName() const { return fInternalName.c_str(); }
    const char* ExternalName() const { return fExternalName.c_str(); }
    ZlkFigure& Figure() const { return fFigure; }
    /// Null at the root of the figure.
    ZlkActor* Parent() const { return fParent; }

    /// Hidden ones included.
    int CountParms() const { return int(fParms.size()); }
    /// Null out of range.
    ZlkParm* Parm(int index) const {
        return index >= 0 && size_t(index) < fParms.size() ? fParms[size_t(index)].get() : nullptr;
    }

    int fParentIndex = -1;  ///< In the figure's list of parts.
    ZlkVertex fPivot{0, 0, 0};
    ZlkShape fShape;
    std::vector<std::unique_ptr<ZlkParm>> fParms;
    std::vector<ZlkActor*> fChildren;

private:
    ZlkFigure& fFigure;
    ZlkActor* fParent;
    std::string fInternalName;
    std::string fExternalName;
};
