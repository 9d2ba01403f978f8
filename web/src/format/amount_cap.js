// The largest amount the server stores, in whole fen: one billion yuan. The
// server's figure is kMaxAmountFen (backend/internal/domain/entity/money.hpp);
// amount_cap.test.js keeps the two equal.
export const MAX_AMOUNT_FEN = 100_000_000_000
