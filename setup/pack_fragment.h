// The pack's panel.cfg fragment (panel.cfg.add.txt), built in, so the helper adds exactly the
// window the pack's own text offers.
#pragma once

namespace pack_setup {
extern const char* const pack_fragment;
}
