/*
 * Supplies the constant name lists from which the benchmarks draw people, streets and companies.
 * scegli() takes a list as an array, reads its length from the type and gives every position the
 * same chance, so entries can be added without updating a count. With a fixed seed the position
 * drawn depends on the length and the name on the order: adding, removing or moving an entry
 * changes the archive that is built, and timings taken before and after are no longer on the same
 * data. The text is decoded as UTF-8, so this file must stay in that encoding for names such as
 * "Nicolò" to come out right.
 */
#pragma once

// Common Italian surnames and first names, to fill a realistic archive. The
// surnames include the forms with apostrophes, blanks and accents that the
// list must sort and find like any other.

inline constexpr const char *kCognomi[] = {
    "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino", "Greco",
    "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa", "Giordano", "Rizzo", "Lombardi", "Moretti",
    "Barbieri", "Fontana", "Santoro", "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone",
    "Longo", "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola", "De Santis", "D'Angelo", "Marchetti",
    "Parisi", "Villa", "Conte", "Ferraro", "Ferri", "Fabbri", "Bianco", "Marini", "Grasso", "Valentini",
    "Messina", "Sala", "De Angelis", "Gatti", "Pellegrini", "Palumbo", "Sanna", "Farina", "Rizzi", "Monti",
    "Cattaneo", "Morelli", "Amato", "Silvestri", "Mazza", "Testa", "Grassi", "Pellegrino", "Carbone", "Giuliani",
    "Benedetti", "Barone", "Rossetti", "Caputo", "Montanari", "Guerra", "Palmieri", "Bernardi", "Martino", "Fiore",
    "De Rosa", "Ferretti", "Bellini", "Basile", "Riva", "Donati", "Piras", "Vitali", "Battaglia", "Sartori",
    "Neri", "Costantini", "Milani", "Pagano", "Ruggiero", "Sorrentino", "D'Amico", "Orlando", "Damico", "Negri",
    "Fumagalli", "Cristiani", "Rota", "Marchi", "Bassi", "Porcu", "Mele", "Fadda", "Zanetti", "Pace",
    "Marras", "Gallo", "Leonardi", "Mazzoni", "Cocco", "Ferrero", "Pinna", "Giorgi", "Bonetti", "Bellucci",
    "Sorrenti", "Lo Russo", "Di Stefano", "Di Pietro", "Di Giacomo", "Dell'Acqua", "Dall'Olio", "Lo Bianco", "La Rosa", "Li Causi",
    "Nicolò", "Cantù", "Fabbrò", "Pirrò", "Sciarrà", "Ventura", "Sanfilippo", "Vinci", "Catalano", "Cirillo",
    "Valente", "Ferrante", "Lucchesi", "Tedesco", "Pugliese", "Calabrese", "Siciliano", "Napolitano", "Veneziano", "Genovese",
    "Bonomi", "Brambilla", "Crippa", "Sironi", "Colombini", "Mauri", "Riva", "Cazzaniga", "Galimberti", "Beretta",
    "Moro", "Furlan", "Zanella", "Bortolotti", "Dal Molin", "Da Ros", "Zorzi", "Tonon", "Bragato", "Pavan",
    "Esposti", "Bonfanti", "Locatelli", "Pozzi", "Rota", "Carrara", "Previtali", "Ghilardi", "Pesenti", "Bonacina",
    "Fiorentino", "Mancuso", "Sacco", "Guida", "Russo", "Marra", "Iannone", "Iacono", "Sepe", "Capuano",
    "Cuomo", "Improta", "Ambrosio", "Romeo", "Scuderi", "Lo Presti", "Greco", "Arena", "Spina", "Bellomo",
    "Quaranta", "Trentin", "Zappa", "Cossu", "Melis", "Murgia", "Deiana", "Atzori", "Usai", "Loi",
    "Ottaviani", "Paolini", "Rocchi", "Pierini", "Bartolini", "Innocenti", "Bandini", "Cecchi", "Nardi", "Tozzi",
};

// Drawn when the patient's flag says male; the same flag gives the "M" passed to the tax code, so
// a name moved to the other list would go with the other sex. "Nicolò" is also among the surnames,
// which is harmless because the two draws are separate.
inline constexpr const char *kNomiMaschili[] = {
    "Giuseppe", "Giovanni", "Antonio", "Mario", "Luigi", "Francesco", "Angelo", "Vincenzo", "Pietro", "Salvatore",
    "Carlo", "Franco", "Domenico", "Bruno", "Paolo", "Michele", "Giorgio", "Aldo", "Sergio", "Luciano",
    "Giancarlo", "Roberto", "Alberto", "Renato", "Enzo", "Claudio", "Marco", "Andrea", "Stefano", "Massimo",
    "Alessandro", "Davide", "Luca", "Matteo", "Lorenzo", "Simone", "Federico", "Riccardo", "Gabriele", "Tommaso",
    "Edoardo", "Filippo", "Nicolò", "Leonardo", "Emanuele", "Daniele", "Fabio", "Maurizio", "Giacomo", "Raffaele",
    "Alessio", "Cristian", "Dario", "Emilio", "Enrico", "Fabrizio", "Gianluca", "Gianni", "Guido", "Ivan",
    "Jacopo", "Manuel", "Mattia", "Mirko", "Nicola", "Orazio", "Ottavio", "Pasquale", "Pierluigi", "Rocco",
    "Rosario", "Samuele", "Sandro", "Silvio", "Ugo", "Umberto", "Valerio", "Vittorio", "Walter", "Ettore",
    "Achille", "Adriano", "Agostino", "Alfredo", "Amedeo", "Armando", "Arturo", "Attilio", "Benito", "Cesare",
    "Corrado", "Diego", "Elio", "Ernesto", "Fausto", "Felice", "Gaetano", "Gino", "Ignazio", "Lino",
};

// The counterpart for female patients. It has as many entries as the male list, 100, but nothing
// relies on that: each call to scegli() works out the range from the list it is given, here 0 to
// 99.
inline constexpr const char *kNomiFemminili[] = {
    "Maria", "Anna", "Giuseppina", "Rosa", "Angela", "Giovanna", "Teresa", "Lucia", "Carmela", "Caterina",
    "Francesca", "Antonietta", "Carla", "Elena", "Concetta", "Rita", "Margherita", "Franca", "Paola", "Laura",
    "Giulia", "Sofia", "Aurora", "Alice", "Ginevra", "Emma", "Giorgia", "Greta", "Martina", "Chiara",
    "Sara", "Federica", "Valentina", "Alessandra", "Silvia", "Elisa", "Monica", "Barbara", "Cristina", "Roberta",
    "Daniela", "Patrizia", "Simona", "Claudia", "Stefania", "Manuela", "Michela", "Serena", "Ilaria", "Beatrice",
    "Noemi", "Camilla", "Arianna", "Matilde", "Vittoria", "Nicole", "Rebecca", "Irene", "Marta", "Benedetta",
    "Letizia", "Lucrezia", "Ludovica", "Viola", "Bianca", "Gaia", "Elisabetta", "Luisa", "Mirella", "Nadia",
    "Ornella", "Pamela", "Raffaella", "Rossana", "Sabrina", "Tiziana", "Vanessa", "Veronica", "Wanda", "Zaira",
    "Adele", "Agnese", "Alba", "Amalia", "Angelica", "Annalisa", "Assunta", "Bruna", "Carolina", "Cecilia",
    "Clara", "Debora", "Diana", "Edda", "Emilia", "Erica", "Fabiola", "Filomena", "Gemma", "Ida",
};
