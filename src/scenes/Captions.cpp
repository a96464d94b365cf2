#include "scenes/Captions.h"

#include "state/GeneralData.h"

#include "presentation/Theme.h"

namespace Quenby::Captions {

namespace {

struct Caption {
    std::string_view id, en, it;
};

constexpr Caption kCaptions[] = {
    {"lbl_back", "Back", "Indietro"},
    {"lbl_cancel", "Cancel", "Annulla"},
    {"lbl_cardboard", "Viewer", "Visore"},
    {"lbl_cardboard_wait", "Put the phone in the viewer", "Inserisci il telefono nel visore"},
    {"lbl_cardboard_what", "In a viewer: put the phone in the headset", "In un visore: inserisci il telefono"},
    {"lbl_category_live", "Live", "Live"},
    {"lbl_category_livevr", "Live VR", "Live VR"},
    {"lbl_category_shortfilm", "Short films", "Cortometraggi"},
    {"lbl_category_shortfilmvr", "Short films VR", "Cortometraggi VR"},
    {"lbl_category_zezavaz2019", "Zezavaz 2019", "Zezavaz 2019"},
    {"lbl_choose", "How do you want to watch?", "Come vuoi guardare?"},
    {"lbl_close", "Close", "Chiudi"},
    {"lbl_controller_inactive", "Controller not connected", "Controller non collegato"},
    {"lbl_download", "Download", "Scarica"},
    {"lbl_download_question", "Copy every film to this device to watch them without a connection?",
     "Copiare tutti i film su questo dispositivo per guardarli senza connessione?"},
    {"lbl_exit", "Exit", "Esci"},
    {"lbl_go_on", "Go on", "Riprendi"},
    {"lbl_home", "Home", "Home"},
    {"lbl_next", "Next", "Avanti"},
    {"lbl_no_cardboard", "No viewer fits this device", "Nessun visore adatto a questo dispositivo"},
    {"lbl_no_network_title", "No connection", "Nessuna connessione"},
    {"lbl_not_now", "Not now", "Non ora"},
    {"lbl_ok", "OK", "OK"},
    {"lbl_pause", "Pause", "Pausa"},
    {"lbl_play", "Play", "Riproduci"},
    {"lbl_prev", "Previous", "Indietro"},
    {"lbl_quit", "Quit", "Esci"},
    {"lbl_quit_question", "Quit Quenby?", "Uscire da Quenby?"},
    {"lbl_ratings", "Ratings", "Valutazioni"},
    {"lbl_ratings_title", "Ratings", "Valutazioni"},
    {"lbl_recenter", "Recenter", "Ricentra"},
    {"lbl_search", "Search", "Cerca"},
    {"lbl_server_back", "The server is back", "Il server risponde di nuovo"},
    {"lbl_share", "Share", "Condividi"},
    {"lbl_smartphone", "Smartphone", "Smartphone"},
    {"lbl_smartphone_what", "On this screen: drag or turn the phone to look around",
     "Su questo schermo: trascina o gira il telefono per guardarti intorno"},
    {"lbl_star", "\u2605", "\u2605"},
    {"lbl_starting", "Starting...", "Avvio..."},
    {"lbl_streaming", "Stream", "Streaming"},
    {"lbl_subtitles", "Subtitles", "Sottotitoli"},
    {"lbl_subtitles_off", "Subtitles off", "Sottotitoli disattivati"},
    {"lbl_vote", "Vote", "Vota"},
    {"lbl_vote_title", "Your vote", "Il tuo voto"},
    {"lbl_votes", "votes", "voti"},
    {"txtThanksForVoting", "Thank you for voting", "Grazie per il tuo voto"},
};

namespace Icon = Theme::Icon;
constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
    {"lbl_back", Icon::kBack},
    {"lbl_cancel", Icon::kClose},
    {"lbl_cardboard", Icon::kViewer},
    {"lbl_close", Icon::kClose},
    {"lbl_download", Icon::kDownload},
    {"lbl_exit", Icon::kExit},
    {"lbl_home", Icon::kHome},
    {"lbl_pause", Icon::kPause},
    {"lbl_play", Icon::kPlay},
    {"lbl_quit", Icon::kExit},
    {"lbl_recenter", Icon::kRecenter},
    {"lbl_search", Icon::kSearch},
    {"lbl_share", Icon::kShare},
    {"lbl_star", Icon::kStar},
    {"lbl_streaming", Icon::kPlay},
    {"lbl_vote", Icon::kStarOutline},
    {"lbl_ratings", Icon::kStar},
    {"lbl_replay", Icon::kReplay},
    {"lbl_clear", Icon::kClear},
    {"lbl_volume", Icon::kVolume},
    {"lbl_next", Icon::kNext},
    {"lbl_prev", Icon::kPrevious},
    {"lbl_go_on", Icon::kPlay},
    {"lbl_subtitles", Icon::kSubtitles},
    {"lbl_subtitles_off", Icon::kSubtitlesOff},
};

}  // namespace

std::string IconOf(std::string_view labelId) {
    for (const auto& [id, icon] : kIcons)
        if (id == labelId) return std::string(icon);
    return {};
}

std::string For(std::string_view labelId) { return Or(labelId, labelId); }

std::string Or(std::string_view labelId, std::string_view fallback) {
    for (const Caption& caption : kCaptions)
        if (caption.id == labelId) return std::string(GeneralData::language == "en" ? caption.en : caption.it);
    return std::string(fallback);
}

}  // namespace Quenby::Captions
