// The computer's move search written out step by step on the shared record, with the record's
// own Find and CheckNextLetter: the reference that the fast search must agree with.
#pragma once
#include "engine/Letters.h"
#include "engine/Lettrix.h"

#include <optional>

namespace LettrixGame::Testing {

inline std::optional<Turn> LiteralGetTurn() {
    if (!Lettrix::count || !Lettrix::count->HasShape(Lettrix::field->Width(), Lettrix::field->Height())) {
        Lettrix::count.emplace(Lettrix::field->Width(), Lettrix::field->Height());
        Lettrix::FillCountArray(VisitMark::Free);
    }
    Lettrix::maxTurn.reset();
    for (Lettrix::i = 0; Lettrix::i < Lettrix::field->GetLength(0); ++Lettrix::i) {
        for (Lettrix::j = 0; Lettrix::j < Lettrix::field->GetLength(1); ++Lettrix::j) {
            if ((*Lettrix::field)(Lettrix::i, Lettrix::j) != u' ') continue;
            for (char16_t letter = u'а'; letter <= u'я'; ++letter) {
                (*Lettrix::field)(Lettrix::i, Lettrix::j) = letter;
                const int32_t d = Lettrix::GetLetterPosition(letter, Lettrix::invRoot.str());
                if (d >= 0)
                    Lettrix::Find(Lettrix::invRoot.next(static_cast<std::size_t>(d)), Lettrix::i, Lettrix::j, 0);
            }
            (*Lettrix::field)(Lettrix::i, Lettrix::j) = u' ';
        }
    }
    return Lettrix::maxTurn;
}

}  // namespace LettrixGame::Testing
