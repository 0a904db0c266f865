// the application core lives here
