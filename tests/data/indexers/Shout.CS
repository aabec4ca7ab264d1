//Qo#:description=Upper-case extension
//Qo#:getter=return 0;
