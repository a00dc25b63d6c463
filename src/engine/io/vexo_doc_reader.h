#pragma once

/// The counterpart of VexoDocWriter. Documents are not read from JSON: the operations that take a reader read nothing.
class VexoDocReader {};
