// Which of the two-column layouts a print run writes.
#pragma once

enum class column_layout { list, labels_8, labels_14 };
