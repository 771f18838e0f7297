-- Core of the host database: schemas, session, configuration, clause list,
-- audit log, companies, integration tables and the session package.
-- Applied by the superuser to a fresh database.

CREATE SCHEMA IF NOT EXISTS tavro;
CREATE SCHEMA IF NOT EXISTS tavro_pcp;
CREATE SCHEMA IF NOT EXISTS tavro_ven;
CREATE SCHEMA IF NOT EXISTS tavro_mat;
CREATE SCHEMA IF NOT EXISTS tavro_pec;
CREATE SCHEMA IF NOT EXISTS tavro_fis;
CREATE SCHEMA IF NOT EXISTS tavro_nfe;
CREATE SCHEMA IF NOT EXISTS tavro_fin;
CREATE SCHEMA IF NOT EXISTS tavro_ger;
CREATE SCHEMA IF NOT EXISTS tavro_rh;
CREATE SCHEMA IF NOT EXISTS tavro_cst;

-- one schema per server package
CREATE SCHEMA IF NOT EXISTS pkg_tavro;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_ficha_tecnica;
CREATE SCHEMA IF NOT EXISTS pkg_parametros;
CREATE SCHEMA IF NOT EXISTS pkg_ordem_venda;
CREATE SCHEMA IF NOT EXISTS pkg_lote_abate;
CREATE SCHEMA IF NOT EXISTS pkg_especie_gado;
CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

-- ---------------------------------------------------------------------------
-- Companies
CREATE TABLE tavro_fis.empresa (
    codigo_empresa  numeric PRIMARY KEY,
    razao_social    text NOT NULL,
    nome_fantasia   text,
    uf              varchar(2),
    sif             numeric,
    cnpj            varchar(20),
    logotipo        bytea
);

-- ---------------------------------------------------------------------------
-- Session values handed over by the host. Private to the backend that wrote
-- them: they may carry connection parameters, and two hosts start at once.
CREATE TABLE tavro.tavro_session_dados (
    sessao   integer NOT NULL DEFAULT pg_backend_pid(),
    name     text NOT NULL,
    c_value  text,
    n_value  numeric
);
CREATE INDEX tavro_session_dados_sessao ON tavro.tavro_session_dados (sessao, name);

CREATE VIEW tavro.tavro_session WITH (security_barrier) AS
    SELECT name, c_value, n_value
      FROM tavro.tavro_session_dados
     WHERE sessao = pg_backend_pid();

-- Clause list: a window hands a set of values to one statement. Rows are
-- private to the session, so two planners using the same key never see each
-- other's lists; the view stays insertable and deletable.
CREATE TABLE tavro.clausula_in_dados (
    sessao    integer NOT NULL DEFAULT pg_backend_pid(),
    chave     numeric NOT NULL,
    numero    numeric,
    data      timestamp(0),
    caracter  text
);
CREATE INDEX clausula_in_dados_sessao ON tavro.clausula_in_dados (sessao, chave);

CREATE VIEW tavro.clausula_in WITH (security_barrier) AS
    SELECT chave, numero, data, caracter
      FROM tavro.clausula_in_dados
     WHERE sessao = pg_backend_pid();

-- ---------------------------------------------------------------------------
-- Host settings: one row.
CREATE TABLE tavro.config_tavro (
    id_config_tavro                numeric PRIMARY KEY DEFAULT 1 CHECK (id_config_tavro = 1),
    utiliza_rendimento             numeric DEFAULT 0,
    utiliza_wf_producao            numeric DEFAULT 0,
    versao_controle_estoque        numeric DEFAULT 2,
    gerar_consumo_teorico          numeric DEFAULT 0,
    permite_data_abate_impres_etq  numeric DEFAULT 0,
    ativa_cad_produto_suprimento   numeric DEFAULT 0,
    ativa_log_auditoria            numeric DEFAULT 0,   -- 0 = audit log written
    utiliza_normativa_brc          numeric DEFAULT 0,   -- 1 = inputs show whether they are tracked
    estoque_on_line                numeric DEFAULT 0,
    pcp_centralizado               numeric DEFAULT 0
);

-- Audit log
CREATE SEQUENCE tavro.sq_log_tavro;
CREATE TABLE tavro.log_tavro (
    id_log_tavro    numeric PRIMARY KEY DEFAULT nextval('tavro.sq_log_tavro'),
    usuario         text DEFAULT current_user,
    data            timestamp(0) DEFAULT localtimestamp(0),
    form            varchar(50),
    action          varchar(30),
    observacao      text,
    campo           text,
    valor_anterior  text,
    valor_atual     text
);
CREATE INDEX log_tavro_data ON tavro.log_tavro (data);

-- Companies each database user may use; the view shows the session user's.
CREATE TABLE tavro.usuario_empresa (
    usuario         text NOT NULL DEFAULT current_user,
    codigo_empresa  numeric NOT NULL REFERENCES tavro_fis.empresa,
    PRIMARY KEY (usuario, codigo_empresa)
);

CREATE VIEW tavro.empresas_permitidas WITH (security_barrier) AS
    SELECT codigo_empresa
      FROM tavro.usuario_empresa
     WHERE upper(trim(usuario)) = upper(current_user);

-- Per-user rights of the list and record windows (1 = denied).
CREATE TABLE tavro.usuario_permissao (
    usuario    text PRIMARY KEY,
    no_insert  numeric NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
    no_update  numeric NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
    no_delete  numeric NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);

-- ---------------------------------------------------------------------------
-- Integration service configuration and log
CREATE SEQUENCE tavro_mat.sq_integracao_api;
CREATE TABLE tavro_mat.integracao_api (
    id_integracao_api  numeric PRIMARY KEY DEFAULT nextval('tavro_mat.sq_integracao_api'),
    nome               text NOT NULL,
    url                text,
    usuario            text,
    senha              text
);

CREATE SEQUENCE tavro_mat.sq_integracao_recurso;
CREATE TABLE tavro_mat.integracao_recurso (
    id_integracao_recurso  numeric PRIMARY KEY DEFAULT nextval('tavro_mat.sq_integracao_recurso'),
    id_integracao_api      numeric NOT NULL REFERENCES tavro_mat.integracao_api,
    nome_recurso           text NOT NULL,
    stored_procedure       text,
    frequencia             numeric,
    id_job                 numeric,
    ponteiro_integracao    timestamp(0),
    ultima_mensagem        text,
    resolve_automatico     numeric DEFAULT 0
);
CREATE INDEX integracao_recurso_api ON tavro_mat.integracao_recurso (id_integracao_api);

CREATE SEQUENCE tavro_mat.sq_integracao_log;
CREATE TABLE tavro_mat.integracao_log (
    id_integracao_log      numeric PRIMARY KEY,
    id_integracao_recurso  numeric REFERENCES tavro_mat.integracao_recurso,
    timestamp_log          timestamp(0) DEFAULT localtimestamp(0),
    identificador          varchar(20),
    chave                  text,
    situacao               text,
    json_envio             text,
    json_retorno           text,
    mensagem_retorno       text,
    resolve_integracao     numeric DEFAULT 0,
    id_resolve_integracao  numeric REFERENCES tavro_mat.integracao_log
);
CREATE INDEX integracao_log_recurso ON tavro_mat.integracao_log (id_integracao_recurso, identificador, chave);

-- ---------------------------------------------------------------------------
-- Session package

-- Current company of the session (a session setting, so each backend has its own).
CREATE FUNCTION pkg_tavro.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('tavro.empresa', coalesce(p_empresa::text, ''), false);
END $$;

-- The company set for the session; before any set, the user's first allowed one.
CREATE FUNCTION pkg_tavro.get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text := nullif(current_setting('tavro.empresa', true), '');
BEGIN
    IF v IS NOT NULL THEN
        RETURN v::numeric;
    END IF;
    RETURN (SELECT min(codigo_empresa) FROM tavro.empresas_permitidas);
END $$;

CREATE FUNCTION pkg_tavro.get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(no_insert), 0) FROM tavro.usuario_permissao
     WHERE upper(trim(usuario)) = upper(current_user)
$$;

CREATE FUNCTION pkg_tavro.get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(no_update), 0) FROM tavro.usuario_permissao
     WHERE upper(trim(usuario)) = upper(current_user)
$$;

CREATE FUNCTION pkg_tavro.get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(max(no_delete), 0) FROM tavro.usuario_permissao
     WHERE upper(trim(usuario)) = upper(current_user)
$$;

-- Dates travel as dd/mm/yyyy text; make the session read them that way.
CREATE FUNCTION tavro.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
END $$;

CREATE FUNCTION tavro.permissao_empresa(p_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM tavro.empresas_permitidas
                              WHERE codigo_empresa = p_empresa) THEN 1 ELSE 0 END::numeric
$$;
