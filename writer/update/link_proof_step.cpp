// The end of an update whose link proof failed at the last rate it could try.
#include "writer/flash_wr_rx_cont.h"

void TFlashWrRXCont::NoteLinkNotProven(const std::vector<int32_t>& rates, int32_t rate,
                                       const LinkFailure& cause) {
    // The boot program waits at `rate` for its program/erase transition: only a power cycle brings it back
    // to the matching, and nothing has been erased.
    const std::optional<int32_t> slower = NoteRateToFix(rates, rate);
    if (slower) {
        AddLog(
            tr("回線確認: %1 bit/s の応答が損なわれました (%2)。何も消去していません。R/Wの電源を入れ直し、"
               "ビットレートを %3 bit/s に固定して書き込んでください。")
                .arg(rate)
                .arg(cause.detail.Translated())
                .arg(*slower),
            true);
        link_.NoteFailure(cause.kind,
                          DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                                       "回線確認で %1 bit/s の応答が損なわれました (%2)。"
                                                       "何も消去していません: R/Wの電源を入れ直し、%3 bit/s "
                                                       "に固定して書き込んでください"))
                              .Arg(rate)
                              .Arg(cause.detail)
                              .Arg(*slower));
    } else {
        AddLog(
            tr("回線確認: %1 bit/s の応答が損なわれました (%2)。何も消去していません。R/Wの電源を入れ直し、"
               "より低いビットレートに固定して書き込んでください。")
                .arg(rate)
                .arg(cause.detail.Translated()),
            true);
        link_.NoteFailure(cause.kind,
                          DetailText(QT_TRANSLATE_NOOP("LinkFailure",
                                                       "回線確認で %1 bit/s の応答が損なわれました (%2)。"
                                                       "何も消去していません: R/Wの電源を入れ直し、より低い"
                                                       "ビットレートに固定して書き込んでください"))
                              .Arg(rate)
                              .Arg(cause.detail));
    }
}
